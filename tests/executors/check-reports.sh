#!/bin/sh
# numeric-cases --executor: an executor's results reported as any engine's,
# and an executor that fails, or writes what cannot be the job's results,
# refused with the reason. ELF is the native executor, or "" where there is
# none to run (then only the refusals are checked).
# usage: check-reports.sh NUMERIC_CASES ELF
set -u
cases=$1 elf=$2
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
failed=0
fail() { echo "FAIL: $*"; failed=1; }

# 1 + 1 = 2 is right; 1 * 1 = 2 is not.
printf '%s\n' 'add 64 ne 3FFF:8000000000000000 3FFF:8000000000000000 -> 4000:8000000000000000 -' \
  'mul 64 ne 3FFF:8000000000000000 3FFF:8000000000000000 -> 4000:8000000000000000 -' \
  >"$dir/table.cases"

refused() {  # WHY ARGS...: exit 2 with WHY on standard error
  why=$1
  shift
  "$cases" "$@" "$dir/table.cases" >/dev/null 2>"$dir/err"
  status=$?
  [ "$status" -eq 2 ] || fail "$*: exit $status, expected 2"
  grep -q "$why" "$dir/err" || fail "$*: no '$why' in: $(cat "$dir/err")"
}
refused "the executor's command failed" --executor false
refused "do not start X87-RES1" --executor cat
refused "needs --executor" --executor-image 94
refused "no --engine or --reference" --executor cat --engine model
refused "108 or 94" --executor cat --executor-image 16

if [ -n "$elf" ]; then
  for format in text json junit tap; do
    "$cases" --executor "$elf" --label elf --format "$format" "$dir/table.cases" >"$dir/out"
    status=$?
    [ "$status" -eq 1 ] || fail "--format $format: exit $status, expected 1"
    grep -q elf "$dir/out" || fail "--format $format: the label is not in the report"
  done
  "$cases" --executor "$elf" --label elf --group "$dir/table.cases" >"$dir/out"
  grep -q '^elf mul result exponent: 1 case' "$dir/out" || fail "--group: $(cat "$dir/out")"
  printf '* * * result exponent\n' >"$dir/known.txt"
  "$cases" --executor "$elf" --expect "$dir/known.txt" "$dir/table.cases" >"$dir/out" ||
    fail "--expect: the known failure still fails: $(cat "$dir/out")"
  # From standard input, which is read twice.
  "$cases" --executor "$elf" - <"$dir/table.cases" >"$dir/out"
  grep -q '1 passed, 1 failed' "$dir/out" || fail "standard input: $(cat "$dir/out")"
fi
exit $failed
