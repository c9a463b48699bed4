#!/usr/bin/env bash
# The table runner's speed on a table of about a million value cases and
# one of a million unit cases, on each engine, against a baseline runner run
# side by side (interleaved, fastest of RUNS), with the peak memory of each.
# Usage: bench/table-runner.sh BASELINE_RUNNER [RUNNER] [RUNS]
#   e.g. a runner of an earlier commit: git worktree add /tmp/base COMMIT,
#   then cmake --preset runner-static-x86_64 && cmake --build --preset
#   runner-static-x86_64 there, and pass /tmp/base/build/runner-x86_64/tools/numeric-cases.
set -euo pipefail
cd "$(dirname "$0")/.."
baseline=${1:?usage: bench/table-runner.sh BASELINE_RUNNER [RUNNER] [RUNS]}
runner=${2:-build/default/tools/numeric-cases}
runs=${3:-5}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
build/default/tools/numeric-cases-generate 1 2977 >"$work/value.cases"   # 28 x 12 x 2977 = 1,000,272 cases
build/default/tools/numeric-cases-generate unit 1 1000000 >"$work/unit.cases"
ms() { local start; start=$(date +%s%N); "$@" >/dev/null || true; echo $((($(date +%s%N) - start) / 1000000)); }
for cases in value unit; do
  table=$work/$cases.cases
  for engine in model hardware; do
    best_base= best_new=
    for _ in $(seq "$runs"); do
      t=$(ms "$baseline" --engine "$engine" "$table"); [ -z "$best_base" ] || [ "$t" -lt "$best_base" ] && best_base=$t
      t=$(ms "$runner" --engine "$engine" "$table"); [ -z "$best_new" ] || [ "$t" -lt "$best_new" ] && best_new=$t
    done
    peak_base=$(/usr/bin/time -f %M "$baseline" --engine "$engine" "$table" 2>&1 >/dev/null | tail -1)
    peak_new=$(/usr/bin/time -f %M "$runner" --engine "$engine" "$table" 2>&1 >/dev/null | tail -1)
    awk -v t="$cases" -v e="$engine" -v b="$best_base" -v n="$best_new" -v pb="$peak_base" -v pn="$peak_new" \
      'BEGIN { printf "%-5s %-8s baseline %6d ms %6d KB   runner %6d ms %6d KB   %.1fx as fast\n", t, e, b, pb, n, pn, b / n }'
  done
done
