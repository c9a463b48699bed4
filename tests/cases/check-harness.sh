#!/usr/bin/env bash
# The kit as an emulator's CI adopts it: a harness of its own (harness.c,
# the C library's long double) completes an --operands-only table, which
# --reference model checks with records naming the harness by --label; the
# harness's one fault (no denormal flag) is a known failure in --expect; the
# JUnit and TAP reports are read by their readers' rules; --write-expect
# writes the known failures that pass the run.
# Usage: check-harness.sh NUMERIC_CASES_GENERATE NUMERIC_CASES SOURCE_DIR
set -euo pipefail
generate=$1 run=$2
here=$(cd "$(dirname "$0")" && pwd)
source "$3/tests/e2e/checks.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cc -std=gnu99 -O1 "$here/harness.c" -o "$work/harness" -lm

"$generate" --operands-only --op add,sub,mul,div --pc 64 11 100 >"$work/operands.cases"
check "operands only: no results" 0 "$(grep -v '^#' "$work/operands.cases" | grep -c -- '->' || true)"
"$work/harness" <"$work/operands.cases" >"$work/completed.cases"
status=0
"$run" --reference model --label my-harness "$work/completed.cases" >"$work/report.txt" || status=$?
check "the harness's missing denormal flag fails the run" 1 "$status"
check "records name the harness" yes \
  "$(grep -q '^  my-harness gives .*, the reference (model) gives .*: missing d, extra -$' "$work/report.txt" && echo yes || echo no)"
printf '# the C library has no denormal flag\n* * * flags missing:d\n' >"$work/expect.txt"
status=0
"$run" --reference model --label my-harness --expect "$work/expect.txt" "$work/completed.cases" \
  >"$work/expected.txt" || status=$?
check "with the known failure, the run passes" 0 "$status"
check "the closing line counts the expected" yes \
  "$(tail -1 "$work/expected.txt" | grep -Eq '^[0-9]+ passed, 0 failed, [1-9][0-9]* expected$' && echo yes || echo no)"
# A wrong result the harness did not make is caught: one result changed.
awk 'NR == 5 { $7 = substr($7, 1, 20) (substr($7, 21, 1) == "0" ? "1" : "0") } { print }' \
  "$work/completed.cases" >"$work/wrong.cases"
status=0
"$run" --reference model --label my-harness --expect "$work/expect.txt" "$work/wrong.cases" \
  >/dev/null || status=$?
check "a wrong result is no known failure" 1 "$status"
status=0
printf '* * * flags missing:d\nsqrt * * result *\n' >"$work/stale.txt"
"$run" --reference model --expect "$work/stale.txt" --strict-expect "$work/completed.cases" \
  >/dev/null || status=$?
check "a stale pattern fails with --strict-expect" 1 "$status"
# The day a CI adopts the kit: the run's mismatches (the C library's flags
# and the planted result) written as known failures, which pass the same run.
"$run" --reference model --label my-harness --write-expect "$work/baseline.txt" "$work/wrong.cases" \
  >/dev/null || true
status=0
"$run" --reference model --label my-harness --expect "$work/baseline.txt" --strict-expect \
  "$work/wrong.cases" >"$work/baseline-run.txt" || status=$?
check "--write-expect: the file, fed back, passes the same run" 0 "$status"
check "--write-expect: every mismatch expected" yes \
  "$(tail -1 "$work/baseline-run.txt" | grep -Eq '^[0-9]+ passed, 0 failed, [1-9][0-9]* expected$' && echo yes || echo no)"
check "--write-expect: the planted result is one group of its own" 1 "$(grep -c ' result ' "$work/baseline.txt")"

"$run" --reference model --label my-harness --format junit "$work/completed.cases" >"$work/junit.xml" || true
check "JUnit: valid XML, a test per operation x PC x RC and one for the table, failures with counts" yes \
  "$(/usr/bin/python3 - "$work/junit.xml" <<'PY'
import sys, xml.etree.ElementTree as ET
root = ET.parse(sys.argv[1]).getroot()
cases = root.findall("./testsuite[@name='my-harness']/testcase")
failures = root.findall("./testsuite/testcase/failure")
tables = root.findall("./testsuite[@name='tables']/testcase")
ok = root.tag == "testsuites" and len(cases) == 16 and int(root.get("tests")) == 17 and \
     len(tables) == 1 and not tables[0].findall("error") and \
     int(root.get("failures")) == len(failures) and \
     all(f.get("type") in ("result", "flags") and f.get("message")[0].isdigit() for f in failures) and failures
print("yes" if ok else "no")
PY
)"
# Adopted with its known failure: the failures it fits are skipped, naming the pattern.
"$run" --reference model --label my-harness --expect "$work/expect.txt" --format junit \
  "$work/completed.cases" >"$work/known.xml"
check "JUnit with the known failure: no failures, the tests it fits skipped with its pattern" yes \
  "$(/usr/bin/python3 - "$work/known.xml" "$work/expect.txt" <<'PY'
import sys, xml.etree.ElementTree as ET
root = ET.parse(sys.argv[1]).getroot()
skipped = root.findall(".//testcase/skipped")
ok = root.get("failures") == "0" and root.get("errors") == "0" and skipped and \
     int(root.get("skipped")) == len(skipped) and \
     all(s.get("message") == f"known failure: * * * flags missing:d ({sys.argv[2]} line 2)" for s in skipped)
print("yes" if ok else "no")
PY
)"
"$run" --reference model --label my-harness --format tap "$work/completed.cases" >"$work/report.tap" || true
check "TAP 13: version, plan, one line a test" yes "$(/usr/bin/python3 - "$work/report.tap" <<'PY'
import re, sys
lines = open(sys.argv[1]).read().splitlines()
plan = re.fullmatch(r"1\.\.(\d+)", lines[1])
tests = [l for l in lines if re.match(r"(not )?ok \d+ - ", l)]
numbers = [int(re.match(r"(?:not )?ok (\d+)", l).group(1)) for l in tests]
ok = lines[0] == "TAP version 13" and plan and int(plan.group(1)) == len(tests) == 17 and \
     numbers == list(range(1, 18)) and all(l.startswith(("ok", "not ok", "  ", "#")) for l in lines[2:])
print("yes" if ok else "no")
PY
)"
"$run" --reference model --label my-harness --expect "$work/expect.txt" --format tap \
  "$work/completed.cases" >"$work/known.tap"
check "TAP with the known failure: the tests it fits are TODO with its pattern, the rest ok" yes \
  "$(/usr/bin/python3 - "$work/known.tap" "$work/expect.txt" <<'PY'
import re, sys
tests = [l for l in open(sys.argv[1]).read().splitlines() if re.match(r"(not )?ok \d+ - ", l)]
todo = re.compile(r"not ok \d+ - my-harness \w+ \d+ \w+ # TODO known failure: "
                  + re.escape(f"* * * flags missing:d ({sys.argv[2]} line 2)"))
ok = any(todo.fullmatch(l) for l in tests) and all(l.startswith("ok") or todo.fullmatch(l) for l in tests)
print("yes" if ok else "no")
PY
)"
"$run" --reference model --label my-harness --group "$work/completed.cases" >"$work/grouped.txt" || true
check "--group: one record per kind, four here" 4 "$(grep -c ' flags missing:d extra:-: ' "$work/grouped.txt")"
"$run" --reference model --quiet --summary "$work/completed.cases" >"$work/quiet.txt" || true
check "--quiet: no records" 0 "$(grep -c ' gives ' "$work/quiet.txt" || true)"
echo "$failures kit check(s) failed"
[ "$failures" -eq 0 ]
