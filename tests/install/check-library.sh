#!/usr/bin/env bash
# The x87 library as its users meet it: installed into an empty prefix,
# then used from C with nothing but pkg-config (the shared library, and the
# static one), found by an outside CMake project that has a target named
# numeric of its own, and built as that project's subdirectory.
# Usage: check-library.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$1
source=$2
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
source "$source/tests/e2e/checks.sh"

prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" >"$work/install.log"
for file in lib/libx87.a lib/libx87.so lib/libx87.so.2 include/x87/x87.h \
            lib/cmake/x87/x87Config.cmake lib/cmake/x87/x87ConfigVersion.cmake lib/pkgconfig/x87.pc; do
  check "installed $file" yes "$([ -e "$prefix/$file" ] && echo yes || echo no)"
done
check "SONAME" libx87.so.2 "$(objdump -p "$prefix/lib/libx87.so" | sed -n 's/ *SONAME *//p')"

export PKG_CONFIG_PATH=$prefix/lib/pkgconfig
run() {  # run WHAT PROGRAM: its closing line
  check "$1" "0 failed" "$("$2" | tail -1 | sed 's/.*, //')"
}
# shellcheck disable=SC2046
cc -std=c99 -Wall -Wextra -Wpedantic -Werror "$here/x87-check.c" $(pkg-config --cflags --libs x87) \
  -Wl,-rpath,"$prefix/lib" -o "$work/shared"
run "C with pkg-config, shared" "$work/shared"
check "linked to the shared library" 1 "$(ldd "$work/shared" | grep -c 'libx87\.so\.2')"
# shellcheck disable=SC2046
cc -std=c99 -Wall -Wextra -Wpedantic -Werror "$here/x87-check.c" $(pkg-config --cflags x87) \
  -Wl,-Bstatic $(pkg-config --libs x87) -Wl,-Bdynamic $(pkg-config --libs-only-l --static x87 | sed 's/-lx87//') \
  -o "$work/static"
run "C with pkg-config, static" "$work/static"
check "needs no shared library of it" 0 "$(ldd "$work/static" | grep -c libx87 || true)"

for from in package subdirectory; do
  cmake -S "$here/consumer" -B "$work/$from" -DX87_FROM=$from -DX87_SOURCE="$source" \
    -DCMAKE_PREFIX_PATH="$prefix" >"$work/$from.log" 2>&1 || { cat "$work/$from.log"; exit 1; }
  cmake --build "$work/$from" -j 4 >>"$work/$from.log" 2>&1 || { cat "$work/$from.log"; exit 1; }
  run "CMake consumer with a numeric target, x87 as a $from" "$work/$from/x87-check"
done
echo "$failures library check(s) failed"
[ "$failures" -eq 0 ]
