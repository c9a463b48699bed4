#!/usr/bin/env bash
# How emulators compute on the x87: a table generated on this machine's own
# x87 (or on the model, where there is none), run by the static runners
# under each emulator, engine "hardware" (the emulator's x87), with records
# and summaries naming the emulator. Writes each emulator's summary to
# OUTPUT_DIR and prints a table of them.
# Usage: tools/emulator-report.sh [OPTIONS] [OUTPUT_DIR]
#   --seed N                   the table's seed (default 1)
#   --count N                  cases per operation x PC x RC (default 2000)
#   --engine hardware|model    where the expected results come from (default:
#                              this machine's x87 where it has one, else the model)
#   --emulator NAME COMMAND    run COMMAND NUMERIC-CASES-ARGS... as NAME; repeatable;
#                              the runners are build/runner-i686/tools/numeric-cases
#                              and build/runner-x86_64/tools/numeric-cases (default:
#                              qemu-i386, and on x86-64 hosts qemu-x86_64 and valgrind)
#   --executor-count N         cases per operation x PC x RC for the executors (default 100)
set -euo pipefail
cd "$(dirname "$0")/.."
usage() { sed -n '2,16s/^# \{0,1\}//p' "$0" >&2; exit 2; }
seed=1 count=2000 engine= out=build/emulator-report executor_count=100
names=() commands=()
while [ $# -gt 0 ]; do
  case $1 in
    --seed) [ $# -ge 2 ] || usage; seed=$2; shift 2 ;;
    --count) [ $# -ge 2 ] || usage; count=$2; shift 2 ;;
    --engine) [ $# -ge 2 ] || usage; engine=$2; shift 2 ;;
    --executor-count) [ $# -ge 2 ] || usage; executor_count=$2; shift 2 ;;
    --emulator) [ $# -ge 3 ] || usage; names+=("$2"); commands+=("$3"); shift 3 ;;
    --help|-h) usage ;;
    --) shift; break ;;
    -*) echo "emulator-report: unknown option '$1'" >&2; usage ;;
    *) break ;;
  esac
done
[ $# -le 1 ] || usage
[ $# -eq 0 ] || out=$1

host=$(uname -m)
packages=(qemu-user g++-i686-linux-gnu)
[ "$host" = x86_64 ] && packages+=(valgrind)
scripts/ensure-packages.sh "${packages[@]}"
mkdir -p "$out"
for preset in runner-static-i686 runner-static-x86_64; do
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$(nproc)" >/dev/null
done
i686=build/runner-i686/tools/numeric-cases
x86_64=build/runner-x86_64/tools/numeric-cases
if [ ${#names[@]} -eq 0 ]; then
  names=(qemu-i386) commands=("qemu-i386 $i686")
  if [ "$host" = x86_64 ]; then
    names+=(qemu-x86_64 valgrind) commands+=("qemu-x86_64 $x86_64" "valgrind -q --tool=none $x86_64")
  fi
fi

# The runner-x86_64 preset builds for the host itself: its generator runs here.
generate=build/runner-x86_64/tools/numeric-cases-generate
if [ -z "$engine" ]; then
  engine=model
  "$generate" --engine hardware --list >/dev/null 2>&1 && engine=hardware
fi
table=$out/table.cases
"$generate" --engine "$engine" "$seed" "$count" >"$table"
# The whole unit: random instructions from random states, and every
# instruction from edge states.
units=$out/unit.cases
"$generate" --engine "$engine" unit "$seed" "$count" >"$units"
"$generate" --engine "$engine" unit systematic >"$out/unit-systematic.cases"

for i in "${!names[@]}"; do
  # shellcheck disable=SC2086
  read -ra command <<<"${commands[$i]}"
  "${command[@]}" --engine hardware --label "${names[$i]}" --summary --format json --max-report 0 \
    "$table" >"$out/${names[$i]}.json" || true
  "${command[@]}" --engine hardware --label "${names[$i]}" --summary --max-report 20 "$table" \
    >"$out/${names[$i]}.txt" || true
  "${command[@]}" --engine hardware --label "${names[$i]}" --format json --max-report 0 \
    "$units" "$out/unit-systematic.cases" >"$out/${names[$i]}-unit.json" \
    2>"$out/${names[$i]}-unit.err" || true
done

# The tables of OUT_DIR's reports, one row per NAME.
print_tables() {
/usr/bin/python3 - "$@" <<'PY'
import json, sys
out, names = sys.argv[1], sys.argv[2:]
print("| emulator | cases | mismatches | wrong results | right result, wrong flags | flags missing | flags extra |")
print("|---|---|---|---|---|---|---|")
for name in names:
    try:
        with open(f"{out}/{name}.json") as f:
            report = json.load(f)
    except (OSError, ValueError):
        print(f"| {name} | the runner did not report (see {out}/{name}.txt) | | | | | |")
        continue
    summary = report["summary"][0]
    wrong = sum(c["wrong_results"] for c in summary["cells"])
    flags = sum(c["wrong_flags"] for c in summary["cells"])
    missing = " ".join(f"{k} {v['missing']}" for k, v in summary["flags"].items() if v["missing"]) or "-"
    extra = " ".join(f"{k} {v['extra']}" for k, v in summary["flags"].items() if v["extra"]) or "-"
    print(f"| {name} | {report['cases']} | {report['mismatches']} | {wrong} | {flags} | {missing} | {extra} |")
print()
print("| emulator | unit cases | mismatches | fields wrong (cases) |")
print("|---|---|---|---|")
for name in names:
    try:
        with open(f"{out}/{name}-unit.json") as f:
            report = json.load(f)
    except (OSError, ValueError):
        print(f"| {name} | the runner did not report (see {out}/{name}-unit.err) | | |")
        continue
    fields = {}
    for record in report["records"]:
        for part in record.get("differs", "").split(", "):
            field = part.split(" ")[0]
            fields[field] = fields.get(field, 0) + 1
    shown = " ".join(f"{k} {v}" for k, v in sorted(fields.items(), key=lambda kv: -kv[1])) or "-"
    print(f"| {name} | {report['cases']} | {report['mismatches']} | {shown} |")
PY
}
print_tables "$out" "${names[@]}"

# The executors (executors/, README "Executors"): smaller tables of the same
# kinds (--executor-count cases per operation x PC x RC, the unit's random ones
# and the systematic ones) on programs with no C library, natively and under
# the emulators of 486s, Pentiums and whole PCs, each started headless with a
# time bound. A target whose emulator is not installed is skipped, saying so.
echo
if ! command -v nasm >/dev/null; then
  echo "executors: skipped, nasm is not installed"
  exit 0
fi
cmake --build build/runner-x86_64 -j "$(nproc)" --target executor-x87-executor-elf \
  executor-X87EXEC.COM executor-x87-executor.img >/dev/null
runner=build/runner-x86_64/tools/numeric-cases
elf=build/runner-x86_64/executors/x87-executor-elf
com=build/runner-x86_64/executors/X87EXEC.COM
img=build/runner-x86_64/executors/x87-executor.img
executor_table=$out/executor-table.cases executor_units=$out/executor-unit.cases
"$generate" --engine "$engine" "$seed" "$executor_count" >"$executor_table"
"$generate" --engine "$engine" unit "$seed" "$executor_count" >"$executor_units"
# NAME, the program it needs, the executor's command and its save image.
targets=()
case $host in
  x86_64|i?86) targets+=("x87-executor-elf|true|$elf|108") ;;
esac
targets+=("qemu-i386-486|qemu-i386|timeout 600 qemu-i386 -cpu 486 $elf|108"
          "qemu-i386-pentium|qemu-i386|timeout 600 qemu-i386 -cpu pentium $elf|108"
          "dosbox|dosbox|executors/run-dosbox.sh $com|94"
          "qemu-system-486|qemu-system-i386|executors/run-pc.sh qemu-486 $img|108"
          "qemu-system-pentium|qemu-system-i386|executors/run-pc.sh qemu-pentium $img|108"
          "bochs|bochs|executors/run-pc.sh bochs $img|108")
executors=()
for target in "${targets[@]}"; do
  IFS='|' read -r name needs command image <<<"$target"
  if ! command -v "$needs" >/dev/null; then
    echo "$name: skipped, $needs is not installed"
    continue
  fi
  executors+=("$name")
  run=("$runner" --executor "$command" --executor-image "$image" --label "$name")
  "${run[@]}" --summary --format json --max-report 0 "$executor_table" >"$out/$name.json" \
    2>"$out/$name.err" || true
  "${run[@]}" --summary --group --max-report 20 "$executor_table" "$executor_units" \
    "$out/unit-systematic.cases" >"$out/$name.txt" 2>>"$out/$name.err" || true
  "${run[@]}" --format json --max-report 0 "$executor_units" "$out/unit-systematic.cases" \
    >"$out/$name-unit.json" 2>"$out/$name-unit.err" || true
done
[ ${#executors[@]} -eq 0 ] || print_tables "$out" "${executors[@]}"
