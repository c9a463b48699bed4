#!/usr/bin/env bash
# A subject that dies on one case: valgrind stops with SIGILL on the
# instructions it lacks. Each of those cases fails with its signal, in the
# text, JSON and TAP reports, and the rest of the unit tables still run.
# Usage: check-dying-subject.sh VALGRIND NUMERIC_CASES CASES_DIR JSON_OUT
valgrind=$1 run=$2 cases=$3 json=$4
fail() { echo "FAILED: $*"; exit 1; }
tables=("$cases/unit-generated.cases" "$cases/unit-boundaries.cases")
under() { "$valgrind" -q --tool=none "$run" --engine hardware --label valgrind "$@" "${tables[@]}" 2>/dev/null; }
text=$(under --max-report 0); [ $? -eq 1 ] || fail "text: not exit 1"
echo "$text" | grep -Eq '^  valgrind: the subject raised SIGILL on D[8-F] [0-9A-F]{2}$' || fail "text: no case died"
count=$(cat "${tables[@]}" | grep -c '^unit ')
echo "$text" | grep -q "^$count cases on 1 engine(s): " || fail "text: not every case ran"
under --format json --max-report 0 >"$json"; [ $? -eq 1 ] || fail "json: not exit 1"
/usr/bin/python3 -c '
import json, sys
report = json.load(open(sys.argv[1]))
died = [r for r in report["records"] if r.get("signal") == "SIGILL"]
assert report["cases"] == int(sys.argv[2]) and died, "json: no case died, or not every case ran"
assert all(r["differs"].startswith("the subject raised SIGILL on ") for r in died), died[0]
' "$json" "$count" || fail "json"
under --format tap --max-report 0 | grep -q '^not ok ' || fail "tap: no failure"
echo "the runner outlived its subject"
