#!/usr/bin/env bash
# How emulators compute on the x87: a table generated on this machine's own
# x87, run by the static runners under qemu-i386 and qemu-x86_64 and by the
# native runner under valgrind, each engine "hardware" (the emulator's x87).
# Writes each emulator's summary to OUTPUT_DIR and prints a table of them.
# Usage: tools/emulator-report.sh [OUTPUT_DIR] [CASES_PER_CONTROL]
set -euo pipefail
cd "$(dirname "$0")/.."
out=${1:-build/emulator-report}
count=${2:-2000}
scripts/ensure-packages.sh qemu-user valgrind g++-i686-linux-gnu
mkdir -p "$out"
for preset in runner-static-i686 runner-static-x86_64; do
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$(nproc)" >/dev/null
done
table=$out/table.cases
build/runner-x86_64/tools/numeric-cases-generate --engine hardware 1 "$count" >"$table"

run() {  # run NAME COMMAND...: the summary of the table under COMMAND
  local name=$1
  shift
  "$@" --engine hardware --summary --format json --max-report 0 "$table" >"$out/$name.json" || true
  "$@" --engine hardware --summary --max-report 20 "$table" >"$out/$name.txt" || true
}
run qemu-i386 qemu-i386 build/runner-i686/tools/numeric-cases
run qemu-x86_64 qemu-x86_64 build/runner-x86_64/tools/numeric-cases
run valgrind valgrind -q --tool=none build/runner-x86_64/tools/numeric-cases

/usr/bin/python3 - "$out" <<'PY'
import json, sys
out = sys.argv[1]
print("| emulator | cases | mismatches | wrong results | right result, wrong flags | flags missing | flags extra |")
print("|---|---|---|---|---|---|---|")
for name in ("qemu-i386", "qemu-x86_64", "valgrind"):
    with open(f"{out}/{name}.json") as f:
        report = json.load(f)
    summary = report["summary"][0]
    wrong = sum(c["wrong_results"] for c in summary["cells"])
    flags = sum(c["wrong_flags"] for c in summary["cells"])
    missing = " ".join(f"{k} {v['missing']}" for k, v in summary["flags"].items() if v["missing"]) or "-"
    extra = " ".join(f"{k} {v['extra']}" for k, v in summary["flags"].items() if v["extra"]) or "-"
    print(f"| {name} | {report['cases']} | {report['mismatches']} | {wrong} | {flags} | {missing} | {extra} |")
PY
