#!/usr/bin/env bash
# Builds the numeric core, the probes and their tests for 32-bit x86 (both
# engines, run natively) and for aarch64 (the model alone, under qemu-user),
# and runs them. Called by test.sh; the packages are installed there.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)
for target in i686 aarch64; do
  cmake -S . -B "build/$target" -DCMAKE_TOOLCHAIN_FILE="cmake/toolchains/$target-linux-gnu.cmake" \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DNUMERIC_ONLY=ON -DGTEST_SOURCE_DIR=/usr/src/googletest
  cmake --build "build/$target" -j "$jobs"
  ctest --test-dir "build/$target" -j "$jobs" --output-on-failure
done
