#!/usr/bin/env bash
# The generator as a tool: help and version on standard output, every
# argument checked, a full disk reported, its tables whole and checked.
# Usage: check-generator.sh NUMERIC_CASES_GENERATE NUMERIC_CASES
generate=$1 run=$2
fail() { echo "FAILED: $*"; exit 1; }
"$generate" --help | grep -q '^usage: numeric-cases-generate' || fail "--help"
"$generate" --version >/dev/null || fail "--version"
for bad in "abc xyz" "1 0" "1 -5" "1 1e3" "1 99999999" "-1 5" "1" "1 2 3" "--op frob 1 1" \
           "--op div --op div 1 1" "--engine nothing 1 1" "--frob 1 1"; do
  # shellcheck disable=SC2086
  "$generate" $bad >/dev/null 2>&1; [ $? -eq 2 ] || fail "'$bad' is not exit 2"
done
"$generate" 1 50 >/dev/full 2>/dev/null; [ $? -eq 2 ] || fail "a full disk, random"
"$generate" systematic >/dev/full 2>/dev/null; [ $? -eq 2 ] || fail "a full disk, systematic"
table=$("$generate" --op div,sqrt --pc 53 --rc up,tz 9 7)
[ "$(echo "$table" | grep -vc '^#')" -eq 28 ] || fail "filters"
echo "$table" | tail -1 | grep -qx '# end of table: cases 28' || fail "trailer"
echo "$table" | "$run" - >/dev/null || fail "the runner on the generated table"
echo "$table" | head -n 20 | "$run" - >/dev/null 2>&1; [ $? -eq 2 ] || fail "cut short"
"$generate" --list | grep -q '^prem' || fail "--list"
# --complete reads its file as the runner does: a byte-order mark
# inside it is refused, named by its line, as numeric-cases refuses it.
before="unit D9E8 - 0000 037F 0000 FFFF 0000$(printf ' 0000:0000000000000000%.0s' 1 2 3 4 5 6 7 8)"
own=$(mktemp) && trap 'rm -f "$own"' EXIT
printf '\357\273\277%s\n# a comment\n%s\n' "$before" "$before" >"$own"
"$generate" --engine model --complete "$own" | "$run" --engine model - >/dev/null || fail "--complete"
printf '%s\n\357\273\277%s\n' "$before" "$before" >"$own"
message=$("$generate" --engine model --complete "$own" 2>&1 >/dev/null); status=$?
[ $status -eq 2 ] && echo "$message" | grep -q 'line 2: a byte-order mark' || fail "--complete, a mark inside: $message"
printf 'unit D9E8 - 0000\n' >"$own"
"$generate" --engine model --complete "$own" 2>&1 | grep -q 'line 1: expected 32 fields .* or 16 for the state before alone' || fail "--complete, too few fields"
echo "the generator behaves"
