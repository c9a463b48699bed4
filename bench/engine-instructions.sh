#!/usr/bin/env bash
# Instructions per operation, counted by callgrind: the difference between
# runs of 101000 and 1000 operations, over 100000, for each way the engine
# benchmark times (the bare instruction where it is measured, the hardware
# engine alone and in a series, the model). Unlike wall-clock time this
# repeats exactly on a busy machine. (Valgrind emulates the x87 less
# precisely than the hardware computes; the count of the instructions
# executed is what is measured here, not their results.) The six operations
# that the benchmark calls directly are counted with its loop subtracted
# (the loop alone is the column "loop"), so that their counts are the call
# and the operation; the others include the benchmark's dispatch by case,
# whose size `abs` on the model shows.
# Usage: bench/engine-instructions.sh [BUILD_DIR]
set -euo pipefail
"$(dirname "$0")/../scripts/ensure-packages.sh" valgrind
build=${1:-build/default}
program=$build/bench/engine-benchmark
count() {
  valgrind --tool=callgrind --callgrind-out-file=/dev/null "$program" --count "$1" "$2" "$3" 2>&1 |
    sed -n 's/.*Collected : //p'
}
per_op() {  # per_op OP WAY: instructions per operation, or - where the way is not measured
  local small large
  if ! small=$(count "$1" "$2" 1000) || [ -z "$small" ]; then
    echo -
    return
  fi
  large=$(count "$1" "$2" 101000)
  echo $(((large - small) / 100000))
}
ways="bare hardware series series-acc model"
printf '%-9s %11s' op loop
for way in $ways; do printf ' %11s' "$way"; done
printf '\n'
# The operations as the benchmark names them ("add/normal/model", ...).
operations=$("$program" --benchmark_list_tests | grep -E '^[a-z0-9]+/(normal|mixed)/' | cut -d/ -f1 | awk '!seen[$0]++')
for op in $operations; do
  loop=$(per_op "$op" loop)
  printf '%-9s %11s' "$op" "$loop"
  for way in $ways; do
    count=$(per_op "$op" "$way")
    if [ "$loop" != - ] && [ "$count" != - ] && [ "$way" != bare ]; then count=$((count - loop)); fi
    printf ' %11s' "$count"
  done
  printf '\n'
done
