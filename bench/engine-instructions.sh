#!/usr/bin/env bash
# Instructions per operation on each engine, counted by callgrind: the
# difference between runs of 101000 and 1000 operations, over 100000. Unlike
# wall-clock time this repeats exactly on a busy machine. (Valgrind emulates
# the x87 less precisely than the hardware computes; the count of the
# instructions executed is what is measured here, not their results.)
# Usage: bench/engine-instructions.sh [BUILD_DIR]
set -euo pipefail
"$(dirname "$0")/../scripts/ensure-packages.sh" valgrind
build=${1:-build/default}
program=$build/bench/engine-benchmark
count() {
  valgrind --tool=callgrind --callgrind-out-file=/dev/null "$program" --count "$1" "$2" "$3" 2>&1 |
    sed -n 's/.*Collected : //p'
}
printf '%-9s %16s %16s %8s\n' op "hardware instr" "model instr" ratio
# The operations as the benchmark names them ("add/normal/model", ...).
operations=$("$program" --benchmark_list_tests | grep / | cut -d/ -f1 | awk '!seen[$0]++')
for op in $operations; do
  declare -A per
  for engine in hardware model; do
    small=$(count "$op" "$engine" 1000)
    large=$(count "$op" "$engine" 101000)
    per[$engine]=$(((large - small) / 100000))
  done
  printf '%-9s %16s %16s %8s\n' "$op" "${per[hardware]}" "${per[model]}" \
    "$(awk "BEGIN { printf \"%.2f\", ${per[model]} / ${per[hardware]} }")"
done
