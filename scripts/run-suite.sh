#!/usr/bin/env bash
# run-suite.sh NAME ctest ARGS...: runs ctest as it is, with a JUnit report
# beside its output, and adds the report's count of passed, failed and skipped
# tests, under NAME, to the file TEST_SUMMARY names (when it is set), for
# test.sh's closing line. Exits as ctest does.
set -uo pipefail
name=$1
shift
report=$(mktemp --suffix=.xml)
"$@" --output-junit "$report"
status=$?
if [ -n "${TEST_SUMMARY:-}" ]; then
  # The suite's element carries the counts; a run that stopped before any
  # test leaves no report, and counts none.
  counts=$(python3 - "$report" <<'PY'
import sys
import xml.etree.ElementTree as ET
try:
    suite = ET.parse(sys.argv[1]).getroot()
except (ET.ParseError, OSError):
    print(0, 0, 0)
    sys.exit()
count = {k: int(suite.get(k, 0)) for k in ("tests", "failures", "skipped", "disabled")}
skipped = count["skipped"] + count["disabled"]
print(count["tests"] - count["failures"] - skipped, count["failures"], skipped)
PY
)
  echo "$name $counts $status" >>"$TEST_SUMMARY"
fi
rm -f "$report"
exit "$status"
