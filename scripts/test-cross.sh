#!/usr/bin/env bash
# Builds the numeric core, the probes and their tests for 32-bit x86 (both
# engines, run natively) and for aarch64 (the model alone, under qemu-user),
# and runs them. Called by test.sh; the packages are installed there.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)
for preset in i686-linux aarch64-linux; do
  cmake --preset "$preset"
  cmake --build --preset "$preset" -j "$jobs"
  scripts/run-suite.sh "$preset" ctest --preset "$preset" -j "$jobs"
done
