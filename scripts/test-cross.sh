#!/usr/bin/env bash
# Builds the numeric core, the probes and their tests for 32-bit x86 (both
# engines, run natively) and for aarch64 (the model alone, under qemu-user),
# and runs them, then the aarch64 model on a table fresh from the hardware.
# Called by test.sh; the packages are installed there.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)
for preset in i686-linux aarch64-linux; do
  cmake --preset "$preset"
  cmake --build --preset "$preset" -j "$jobs"
  scripts/run-suite.sh "$preset" ctest --preset "$preset" -j "$jobs"
done

# Where the model is the only engine, it also runs a table fresh from this
# machine's x87 (336,000 cases over every operation, precision and rounding),
# made by the 32-bit build's generator on the hardware.
fresh=build/aarch64/fresh.cases
/usr/i686-linux-gnu/lib/ld-linux.so.2 --library-path /usr/i686-linux-gnu/lib \
  build/i686/tools/numeric-cases-generate --engine hardware "$RANDOM" 1000 >"$fresh"
qemu-aarch64 -L /usr/aarch64-linux-gnu build/aarch64/tools/numeric-cases --max-report 5 "$fresh"
# The transcendentals likewise, on a table of their own, with the model's
# known failures: its last places and C1 where the processor's own value lay
# across the rounding.
fresh=build/aarch64/fresh-transcendental.cases
/usr/i686-linux-gnu/lib/ld-linux.so.2 --library-path /usr/i686-linux-gnu/lib \
  build/i686/tools/numeric-cases-generate --engine hardware transcendental "$RANDOM" 200 >"$fresh"
qemu-aarch64 -L /usr/aarch64-linux-gnu build/aarch64/tools/numeric-cases --max-report 5 \
  --expect tests/cases/transcendental.expect "$fresh"
