#!/usr/bin/env bash
# Time from process start to the first painted frame, and peak RSS, of the
# program and of the plain-Qt baseline, side by side in one X session
# (tests/e2e/x-session.sh: Xvfb with openbox), alternating runs. Prints both
# medians and the ratios.
# Usage: bench/first-paint.sh [BUILD_DIR] [RUNS]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/default}
runs=${2:-21}
program=$build/rounding-probes
baseline=$build/bench/plain-qt-window
probe=$build/bench/libfirst-paint-probe.so
for file in "$program" "$baseline" "$probe"; do
  [ -e "$file" ] || { echo "missing $file: build the default preset first"; exit 1; }
done

[ -n "${X_SESSION:-}" ] || exec tests/e2e/x-session.sh "$PWD/bench/first-paint.sh" "$@"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

measure() {  # measure PROGRAM OUTFILE
  local start line
  start=$(date +%s%N)
  line=$(LD_PRELOAD=$probe "$1" 2>&1 >/dev/null | grep '^first-paint-ns' || true)
  [ -n "$line" ] || { echo "no first paint from $1"; exit 1; }
  read -r _ painted _ rss <<<"$line"
  echo "$(((painted - start) / 1000)) $rss" >>"$2"
}
for _ in 1 2; do measure "$program" /dev/null; measure "$baseline" /dev/null; done  # warm caches
for i in $(seq "$runs"); do
  if ((i % 2)); then measure "$program" "$work/ours"; measure "$baseline" "$work/plain"
  else measure "$baseline" "$work/plain"; measure "$program" "$work/ours"; fi
done

median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
ours_us=$(cut -d' ' -f1 "$work/ours" | median)
plain_us=$(cut -d' ' -f1 "$work/plain" | median)
ours_kib=$(cut -d' ' -f2 "$work/ours" | median)
plain_kib=$(cut -d' ' -f2 "$work/plain" | median)
echo "runs each:                 $runs"
echo "first paint, median:       ours ${ours_us} us   plain Qt ${plain_us} us   ratio $(awk "BEGIN { printf \"%.3f\", $ours_us / $plain_us }")"
echo "peak RSS, median:          ours ${ours_kib} KiB   plain Qt ${plain_kib} KiB   difference $((ours_kib - plain_kib)) KiB"
