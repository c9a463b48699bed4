#!/usr/bin/env bash
# The packages CPack makes from a build: on Linux a .deb that holds the
# program, its tools, the library and its headers; on Windows a .zip of the
# program, stripped, with its licence.
# Usage: check-packages.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$1
source "$2/tests/e2e/checks.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
(cd "$work" && cpack --config "$build/CPackConfig.cmake" -B "$work" >"$work/cpack.log" 2>&1) ||
  { cat "$work/cpack.log"; exit 1; }
if deb=$(ls "$work"/*.deb 2>/dev/null); then
  contents=$(dpkg-deb -c "$deb" | awk '{ print $6 }' | sed 's|^\./||')
  for file in usr/bin/rounding-probes usr/bin/numeric-cases usr/bin/numeric-cases-generate \
              usr/bin/rounding-explain usr/lib/libx87.a usr/lib/libx87.so.4.0.0 \
              usr/include/x87/x87.h usr/lib/pkgconfig/x87.pc usr/lib/cmake/x87/x87Config.cmake \
              usr/share/doc/rounding-probes/LICENSE; do
    check "the .deb holds $file" 1 "$(echo "$contents" | grep -cx "$file")"
  done
  # The host's whole unit, a library of its own, where the build has one.
  if echo "$contents" | grep -qx usr/include/x87/x87_hardware.h; then
    for file in usr/lib/libx87-host-unit.a usr/lib/libx87-host-unit.so.4.0.0 \
                usr/include/x87/x87_host_unit.h usr/lib/pkgconfig/x87-host-unit.pc; do
      check "the .deb holds $file" 1 "$(echo "$contents" | grep -cx "$file")"
    done
  fi
  check "the .deb depends on the toolkit" yes \
    "$(dpkg-deb -f "$deb" Depends | grep -q libqt6widgets6 && echo yes || echo no)"
else
  zip=$(ls "$work"/*.zip)
  mkdir "$work/unzipped"
  (cd "$work/unzipped" && unzip -q "$zip")
  exe=$(find "$work/unzipped" -name rounding-probes.exe)
  check "the .zip holds the program" yes "$([ -n "$exe" ] && echo yes || echo no)"
  check "the .zip holds the licence" 1 "$(find "$work/unzipped" -name LICENSE | wc -l)"
  check "the zipped program has no debug sections" 0 \
    "$(objdump -h "$exe" | grep -c '\.debug' || true)"
fi
echo "$failures package check(s) failed"
[ "$failures" -eq 0 ]
