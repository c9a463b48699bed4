#!/usr/bin/env bash
# The x87 library as its users meet it: its install component alone in an
# empty prefix (and, where the build has the host's unit, the component
# x87-host-unit beside it), then used from C with nothing but pkg-config (the shared
# library, and static links), by the README's example exactly as the README
# writes it, found by a CMake project in C alone and by an outside project
# that has a target named numeric of its own, and built as that project's
# subdirectory. Each program runs.
# Usage: check-library.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$1
source=$2
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
source "$source/tests/e2e/checks.sh"

prefix=$work/prefix
cmake --install "$build" --component x87 --prefix "$prefix" >"$work/install.log"
for file in lib/libx87.a lib/libx87.so lib/libx87.so.4 include/x87/x87.h include/x87/x87_hardware.h \
            lib/cmake/x87/x87Config.cmake lib/cmake/x87/x87ConfigVersion.cmake lib/pkgconfig/x87.pc; do
  check "installed $file" yes "$([ -e "$prefix/$file" ] && echo yes || echo no)"
done
check "the component x87 installs nothing of the program" "" \
  "$(find "$prefix" ! -type d | sed "s|^$prefix/||" | grep -v '^\(lib\|include\)/' || true)"
check "SONAME" libx87.so.4 "$(objdump -p "$prefix/lib/libx87.so" | sed -n 's/ *SONAME *//p')"
# The model's library holds no host unit, and the case tables' vocabulary
# is the conformance tools', not the library's.
for file in lib/libx87-host-unit.a lib/libx87-host-unit.so include/x87/x87_host_unit.h \
            lib/pkgconfig/x87-host-unit.pc include/x87/Operations.h include/x87/ControlLists.h; do
  check "the component x87 leaves out $file" no "$([ -e "$prefix/$file" ] && echo yes || echo no)"
done
check "libx87.so has no x87_hw_execute" 0 \
  "$(nm -D --defined-only "$prefix/lib/libx87.so" | grep -c ' x87_hw_execute$' || true)"

# The engines the installed CMake target defines; x87.pc must define the same.
# Where it does, the host's whole unit is a component of its own, which
# x87Config.cmake and x87-host-unit.pc find beside the library.
engines="engines: model"
units="units: model"
modules=x87
if grep -q X87_HARDWARE_ENGINE "$prefix/lib/cmake/x87/x87Targets.cmake"; then
  engines="engines: model, host"
  units="units: model, host"
  modules="x87 x87-host-unit"
  cmake --install "$build" --component x87-host-unit --prefix "$prefix" >>"$work/install.log"
  for file in lib/libx87-host-unit.a lib/libx87-host-unit.so include/x87/x87_host_unit.h \
              lib/pkgconfig/x87-host-unit.pc lib/cmake/x87/x87HostUnitTargets.cmake; do
    check "the component x87-host-unit installed $file" yes \
      "$([ -e "$prefix/$file" ] && echo yes || echo no)"
  done
  check "libx87-host-unit.so has x87_hw_execute" 1 \
    "$(nm -D --defined-only "$prefix/lib/libx87-host-unit.so" | grep -c ' x87_hw_execute$' || true)"
fi
run() {  # run WHAT PROGRAM: the engines and units it checked and its closing line
  local output
  output=$("$2" || true)
  check "$1: engines" "$engines" "$(echo "$output" | grep '^engines: ')"
  check "$1: units" "$units" "$(echo "$output" | grep '^units: ')"
  check "$1" "0 failed" "$(echo "$output" | tail -1 | sed 's/.*, //')"
}

# The README's example: its C block and its commands, as written, with PREFIX
# where the library was installed; each program it builds prints what the
# C block's comment says.
readme_block() {  # readme_block LANGUAGE: the library section's first block in LANGUAGE
  awk -v fence='```'"$1" '
    /^## / { section = ($0 == "## Using the x87 model in your program") }
    section && !inside && $0 == fence { inside = 1; next }
    inside && $0 == "```" { exit }
    inside { print }' "$source/README.md"
}
mkdir "$work/readme"
readme_block c >"$work/readme/divide.c"
readme_block sh >"$work/readme/commands.sh"
said=$(sed -n 's|.*printf("\\n"); */\* \(.*\) \*/$|\1|p' "$work/readme/divide.c")
check "the README's example says what it prints" yes "$([ -n "$said" ] && echo yes || echo no)"
printed=$(cd "$work/readme" && { env -u PKG_CONFIG_PATH PREFIX="$prefix" bash -euo pipefail commands.sh 2>&1 || true; })
check "the README's commands, as written" "$said"$'\n'"$said" "$printed"

export PKG_CONFIG_PATH=$prefix/lib/pkgconfig
# shellcheck disable=SC2046
cc -std=c99 -Wall -Wextra -Wpedantic -Werror "$here/x87-check.c" $(pkg-config --cflags --libs $modules) \
  -Wl,-rpath,"$prefix/lib" -o "$work/shared"
run "C with pkg-config, shared" "$work/shared"
check "linked to the shared library" 1 "$(ldd "$work/shared" | grep -c 'libx87\.so\.4')"
# shellcheck disable=SC2046
cc -std=c99 -Wall -Wextra -Wpedantic -Werror "$here/x87-check.c" $(pkg-config --cflags $modules) \
  -Wl,-Bstatic $(pkg-config --libs $modules) -Wl,-Bdynamic \
  $(pkg-config --libs-only-l --static $modules | sed 's/-lx87\(-host-unit\)\?\b//g') \
  -o "$work/static"
run "C with pkg-config, static" "$work/static"
check "needs no shared library of it" 0 "$(ldd "$work/static" | grep -c libx87 || true)"
# shellcheck disable=SC2046
cc -std=c99 -Wall -Wextra -Wpedantic -Werror -static "$here/x87-check.c" \
  $(pkg-config --static --cflags --libs $modules) -o "$work/all-static"
run "C with pkg-config --static, linked -static" "$work/all-static"

cmake -S "$here/c-consumer" -B "$work/c" -DCMAKE_PREFIX_PATH="$prefix" >"$work/c.log" 2>&1 ||
  { cat "$work/c.log"; exit 1; }
cmake --build "$work/c" -j 4 >>"$work/c.log" 2>&1 || { cat "$work/c.log"; exit 1; }
run "CMake project in C alone, static x87::x87" "$work/c/x87-check"
for from in package subdirectory; do
  cmake -S "$here/consumer" -B "$work/$from" -DX87_FROM=$from -DX87_SOURCE="$source" \
    -DCMAKE_PREFIX_PATH="$prefix" >"$work/$from.log" 2>&1 || { cat "$work/$from.log"; exit 1; }
  cmake --build "$work/$from" -j 4 >>"$work/$from.log" 2>&1 || { cat "$work/$from.log"; exit 1; }
  run "CMake consumer with a numeric target, x87 as a $from" "$work/$from/x87-check"
done
echo "$failures library check(s) failed"
[ "$failures" -eq 0 ]
