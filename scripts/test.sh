#!/usr/bin/env bash
# Builds and runs every test: the numeric core for 32-bit x86 and aarch64,
# the 32-bit Windows program under Wine, the sanitizer build, then the
# default build, whose summary comes last.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/packages.sh
scripts/ensure-packages.sh "${BUILD_PACKAGES[@]}" "${TEST_PACKAGES[@]}" "${CROSS_PACKAGES[@]}" \
  "${WINDOWS_PACKAGES[@]}"

scripts/test-cross.sh
scripts/test-windows.sh
jobs=$(nproc)
for preset in sanitize default; do
  cmake --preset "$preset"
  cmake --build --preset "$preset" -j "$jobs"
  ctest --preset "$preset" -j "$jobs"
done
