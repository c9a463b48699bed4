#!/usr/bin/env bash
# Builds and runs every test: the numeric core for 32-bit x86 and aarch64,
# the 32-bit Windows program under Wine, the sanitizer build, a minute of
# each fuzz target, then the default build; the last line sums up every suite.
set -euo pipefail
cd "$(dirname "$0")/.."
# Each suite adds its counts here; the closing lines come on every way out.
TEST_SUMMARY=$(mktemp)
export TEST_SUMMARY
summarise() {
  echo
  awk '{ printf "%-15s %3d passed, %d failed, %d skipped%s\n", $1 ":", $2, $3, $4,
               ($5 != 0 ? "  (exit " $5 ")" : "") }' "$TEST_SUMMARY"
  awk '{ p += $2; f += $3; s += $4 } END { printf "total: %d passed, %d failed, %d skipped\n", p, f, s }' \
    "$TEST_SUMMARY"
  rm -f "$TEST_SUMMARY"
}
trap summarise EXIT
source scripts/packages.sh
scripts/ensure-packages.sh "${BUILD_PACKAGES[@]}" "${TEST_PACKAGES[@]}" "${CROSS_PACKAGES[@]}" \
  "${WINDOWS_PACKAGES[@]}" "${FUZZ_PACKAGES[@]}"

scripts/test-cross.sh
scripts/test-windows.sh
jobs=$(nproc)
for preset in sanitize fuzz default; do
  cmake --preset "$preset"
  cmake --build --preset "$preset" -j "$jobs"
  scripts/run-suite.sh "$preset" ctest --preset "$preset" -j "$jobs"
done
