#!/usr/bin/env bash
# The emulator report's gate, and a run that dies: the host's own runner has
# no failure beyond none; qemu's 486 lacks the conditional moves of the
# runner's C library and dies before any case; qemu-x86_64 has failures.
# Usage: check-emulator-gate.sh EMULATOR_REPORT SOURCE_DIR OUT_DIR
report=$1 root=$2 out=$3
fail() { echo "FAILED: $*"; exit 1; }
i686=$root/build/runner-i686/tools/numeric-cases x86_64=$root/build/runner-x86_64/tools/numeric-cases
text=$("$report" --count 5 --transcendental-count 5 --format tap --emulator host "$x86_64" \
         --emulator qemu-486 "qemu-i386 -cpu 486 $i686" --expect host /dev/null "$out/a" 2>/dev/null) ||
  fail "a clean gated run and an ungated dead one: not exit 0"
echo "$text" | grep -q '^| qemu-486 | the runner died of SIGILL (exit 132), see ' || fail "no line for the dead run"
echo "$text" | grep -qx 'gate: host: within its known failures (/dev/null)' || fail "no gate line"
grep -q '^ok ' "$out/a/host.tap" && ! grep -q '^not ok ' "$out/a/host.tap" || fail "host.tap"
grep -qx 'Bail out! qemu-486: the runner died of SIGILL (exit 132)' "$out/a/qemu-486.tap" || fail "qemu-486.tap"
text=$("$report" --count 5 --transcendental-count 5 --emulator qemu-x86_64 "qemu-x86_64 $x86_64" \
         --expect qemu-x86_64 /dev/null "$out/b" 2>/dev/null) && fail "failures beyond none: exit 0"
echo "$text" | grep -q '^gate: qemu-x86_64: fails beyond its known failures (/dev/null): values: [1-9]' ||
  fail "no failing gate line"
echo "the report gates and tells a dead run"
