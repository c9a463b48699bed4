#!/usr/bin/env bash
# run-suite.sh NAME COMMAND...: runs a ctest COMMAND as it is, and adds its
# count of passed, failed and skipped tests, under NAME, to the file TEST_SUMMARY
# names (when it is set), for test.sh's closing line. Exits as COMMAND does.
set -uo pipefail
name=$1
shift
log=$(mktemp)
"$@" 2>&1 | tee "$log"
status=${PIPESTATUS[0]}
if [ -n "${TEST_SUMMARY:-}" ]; then
  read -r failed total < <(sed -n 's/.*tests passed, \([0-9]*\) tests\{0,1\} failed out of \([0-9]*\).*/\1 \2/p' "$log" | tail -1)
  skipped=$(grep -cE '^[[:space:]]*[0-9]+ - .* \(Skipped\)$' "$log" || true)
  failed=${failed:-0} total=${total:-0}
  echo "$name $((total - failed - skipped)) $failed $skipped $status" >>"$TEST_SUMMARY"
fi
rm -f "$log"
exit "$status"
