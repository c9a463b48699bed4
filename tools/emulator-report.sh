#!/usr/bin/env bash
# How emulators compute on the x87: a table generated on this machine's own
# x87 (or on the model, where there is none), run by the static runners
# under each emulator, engine "hardware" (the emulator's x87), with records
# and summaries naming the emulator. Writes each emulator's summary to
# OUTPUT_DIR and prints a table of them.
# Usage: tools/emulator-report.sh [OPTIONS] [OUTPUT_DIR]
#   --seed N                   the tables' seed (default 1)
#   --count N                  value cases per operation x PC x RC, and random
#                              unit cases (default 2000)
#   --unit-systematic          the unit's systematic level too (75,520 cases,
#                              some 50 MB of records per emulator)
#   --engine hardware|model    where the expected results come from (default:
#                              this machine's x87 where it has one, else the model)
#   --emulator NAME COMMAND    run COMMAND NUMERIC-CASES-ARGS... as NAME; repeatable;
#                              the runners are build/runner-i686/tools/numeric-cases
#                              and build/runner-x86_64/tools/numeric-cases (default:
#                              qemu-i386, and on x86-64 hosts qemu-x86_64 and valgrind)
#   --format junit|tap         also NAME.xml or NAME.tap: every table, for CI
#   --expect NAME FILE         gate NAME on its known failures (numeric-cases
#                              --expect FILE); repeatable. The exit status is 1
#                              when a gated emulator's run fails beyond them or
#                              dies; without --expect the report always exits 0
#   --executor-count N         the executors' value cases per operation x PC x RC
#                              and random unit cases (default: as --count)
#   --transcendental-count N   the transcendental table's random cases per
#                              instruction x domain x rounding (default 200)
set -euo pipefail
cd "$(dirname "$0")/.."
usage() { sed -n '2,28s/^# \{0,1\}//p' "$0" >&2; exit 2; }
seed=1 count=2000 engine='' out=build/emulator-report systematic='' format='' executor_count=''
transcendental_count=200
names=() commands=()
declare -A expect=()
while [ $# -gt 0 ]; do
  case $1 in
    --seed) [ $# -ge 2 ] || usage; seed=$2; shift 2 ;;
    --count) [ $# -ge 2 ] || usage; count=$2; shift 2 ;;
    --unit-systematic) systematic=1; shift ;;
    --engine) [ $# -ge 2 ] || usage; engine=$2; shift 2 ;;
    --executor-count) [ $# -ge 2 ] || usage; executor_count=$2; shift 2 ;;
    --transcendental-count) [ $# -ge 2 ] || usage; transcendental_count=$2; shift 2 ;;
    --emulator) [ $# -ge 3 ] || usage; names+=("$2"); commands+=("$3"); shift 3 ;;
    --format)
      [ $# -ge 2 ] || usage
      case $2 in junit|tap) format=$2 ;; *) echo "emulator-report: --format '$2': junit or tap" >&2; usage ;; esac
      shift 2 ;;
    --expect)
      [ $# -ge 3 ] || usage
      [ -r "$3" ] || { echo "emulator-report: --expect $2: cannot read $3" >&2; exit 2; }
      expect[$2]=$3; shift 3 ;;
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
for name in "${!expect[@]}"; do
  printf '%s\n' "${names[@]}" | grep -qxF -- "$name" ||
    { echo "emulator-report: --expect $name: no such emulator in this run" >&2; exit 2; }
done

# The runner-x86_64 preset builds for the host itself: its generator runs here.
generate=build/runner-x86_64/tools/numeric-cases-generate
if [ -z "$engine" ]; then
  engine=model
  "$generate" --engine hardware --list >/dev/null 2>&1 && engine=hardware
fi
table=$out/table.cases
"$generate" --engine "$engine" "$seed" "$count" >"$table"
# The whole unit: random instructions from random states, and with
# --unit-systematic every instruction from edge states.
units=("$out/unit.cases")
"$generate" --engine "$engine" unit "$seed" "$count" >"$out/unit.cases"
rm -f "$out/unit-systematic.cases"
if [ -n "$systematic" ]; then
  "$generate" --engine "$engine" unit systematic >"$out/unit-systematic.cases"
  units+=("$out/unit-systematic.cases")
fi

# The transcendentals, one ulp from the processor at best: a table of their
# own, measured (identical, one ulp, further, per instruction and domain)
# rather than gated. The model's row is measured here, natively.
transcendental=$out/transcendental.cases
"$generate" --engine "$engine" transcendental "$seed" "$transcendental_count" >"$transcendental"
transcendental_reports=()
build/runner-x86_64/tools/numeric-cases --engine model --format json --max-report 0 \
  "$transcendental" >"$out/model-transcendental.json" 2>/dev/null || true
transcendental_reports+=("model=$out/model-transcendental.json")

# Each run's exit status, NAME:VALUES:UNIT; a status above 128 is a runner
# that a signal killed (outside any case, or a runner without the guard).
statuses=()
for i in "${!names[@]}"; do
  name=${names[$i]}
  # shellcheck disable=SC2086
  read -ra command <<<"${commands[$i]}"
  run=("${command[@]}" --engine hardware --label "$name")
  [ -z "${expect[$name]:-}" ] || run+=(--expect "${expect[$name]}")
  rm -f "$out/$name.json" "$out/$name-unit.json" "$out/$name.xml" "$out/$name.tap"
  values=0 unit=0
  "${run[@]}" --summary --format json --max-report 0 "$table" >"$out/$name.json" \
    2>"$out/$name.err" || values=$?
  "${run[@]}" --summary --max-report 20 "$table" >"$out/$name.txt" 2>/dev/null || true
  "${run[@]}" --format json --max-report 0 "${units[@]}" >"$out/$name-unit.json" \
    2>"$out/$name-unit.err" || unit=$?
  if [ -n "$format" ]; then
    report=$out/$name.$([ "$format" = junit ] && echo xml || echo tap) status=0
    "${run[@]}" --format "$format" "$table" "${units[@]}" >"$report" 2>/dev/null || status=$?
    # A runner that died wrote a report cut short, or none: CI reads why.
    if [ "$status" -gt 128 ] || [ ! -s "$report" ]; then
      why="the runner wrote no report (exit $status)"
      [ "$status" -le 128 ] || why="the runner died of SIG$(kill -l $((status - 128))) (exit $status)"
      if [ "$format" = tap ]; then
        printf 'TAP version 13\n1..0\nBail out! %s: %s\n' "$name" "$why" >"$report"
      else
        printf '<?xml version="1.0" encoding="UTF-8"?>\n<testsuites name="numeric-cases" tests="1" failures="0" errors="1">\n  <testsuite name="%s" tests="1" failures="0" errors="1">\n    <testcase classname="%s" name="the runner"><error message="%s"/></testcase>\n  </testsuite>\n</testsuites>\n' \
          "$name" "$name" "$why" >"$report"
      fi
    fi
  fi
  "${run[@]}" --format json --max-report 0 "$transcendental" >"$out/$name-transcendental.json" \
    2>/dev/null || true
  transcendental_reports+=("$name=$out/$name-transcendental.json")
  statuses+=("$name:$values:$unit")
done

# The executors (executors/, README "Executors"): tables of the same kinds
# on programs with no C library, natively and under the emulators of 486s,
# Pentiums and whole PCs, each started headless with a time bound, in the
# same tables and gates as the runners. A target whose emulator is not
# installed is skipped, saying so.
if command -v nasm >/dev/null; then
  cmake --build build/runner-x86_64 -j "$(nproc)" --target executor-x87-executor-elf \
    executor-X87EXEC.COM executor-x87-executor.img >/dev/null
  runner=build/runner-x86_64/tools/numeric-cases
  elf=build/runner-x86_64/executors/x87-executor-elf
  com=build/runner-x86_64/executors/X87EXEC.COM
  img=build/runner-x86_64/executors/x87-executor.img
  executor_table=$out/executor-table.cases
  executor_units=("$out/executor-unit.cases")
  "$generate" --engine "$engine" "$seed" "${executor_count:-$count}" >"$executor_table"
  "$generate" --engine "$engine" unit "$seed" "${executor_count:-$count}" >"${executor_units[0]}"
  [ -z "$systematic" ] || executor_units+=("$out/unit-systematic.cases")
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
  for target in "${targets[@]}"; do
    IFS='|' read -r name needs command image <<<"$target"
    if ! command -v "$needs" >/dev/null; then
      echo "$name: skipped, $needs is not installed"
      continue
    fi
    run=("$runner" --executor "$command" --executor-image "$image" --label "$name")
    [ -z "${expect[$name]:-}" ] || run+=(--expect "${expect[$name]}")
    values=0 unit=0
    "${run[@]}" --summary --format json --max-report 0 "$executor_table" >"$out/$name.json" \
      2>"$out/$name.err" || values=$?
    "${run[@]}" --summary --group --max-report 20 "$executor_table" "${executor_units[@]}" \
      >"$out/$name.txt" 2>/dev/null || true
    "${run[@]}" --format json --max-report 0 "${executor_units[@]}" >"$out/$name-unit.json" \
      2>"$out/$name-unit.err" || unit=$?
    "${run[@]}" --format json --max-report 0 "$transcendental" \
      >"$out/$name-transcendental.json" 2>/dev/null || true
    transcendental_reports+=("$name=$out/$name-transcendental.json")
    statuses+=("$name:$values:$unit")
  done
else
  echo "executors: skipped, nasm is not installed"
fi
echo
echo "transcendentals ($transcendental; the model under every rounding):"
/usr/bin/python3 tools/transcendental-rows.py "$transcendental" --all-roundings model \
  "${transcendental_reports[@]}" | tee "$out/transcendental.md"
echo

gated=()
for name in "${!expect[@]}"; do gated+=("$name=${expect[$name]}"); done
/usr/bin/python3 - "$out" "${#gated[@]}" "${gated[@]}" "${statuses[@]}" <<'PY'
import json, signal, sys
out, gates = sys.argv[1], int(sys.argv[2])
expect = dict(g.split("=", 1) for g in sys.argv[3:3 + gates])
runs = [s.rsplit(":", 2) for s in sys.argv[3 + gates:]]

def report(name, suffix, status):
    """The run's JSON report, or None and why there is none."""
    status = int(status)
    err = f"{out}/{name}{suffix}.err"
    if status > 128:
        try:
            died = signal.Signals(status - 128).name
        except ValueError:
            died = f"signal {status - 128}"
        return None, f"the runner died of {died} (exit {status}), see {err}"
    try:
        with open(f"{out}/{name}{suffix}.json") as f:
            return json.load(f), None
    except (OSError, ValueError):
        try:
            with open(err) as f:
                first = f.readline().strip()
        except OSError:
            first = ""
        return None, f"the runner wrote no report (exit {status})" + (f": {first}" if first else f", see {err}")

print("| emulator | cases | mismatches | wrong results | right result, wrong flags | flags missing | flags extra |")
print("|---|---|---|---|---|---|---|")
results = {}
for name, values, unit in runs:
    data, why = report(name, "", values)
    results[name] = [(data, why, int(values))]
    if data is None:
        print(f"| {name} | {why} | | | | | |")
        continue
    summary = data["summary"][0]
    wrong = sum(c["wrong_results"] for c in summary["cells"])
    flags = sum(c["wrong_flags"] for c in summary["cells"])
    missing = " ".join(f"{k} {v['missing']}" for k, v in summary["flags"].items() if v["missing"]) or "-"
    extra = " ".join(f"{k} {v['extra']}" for k, v in summary["flags"].items() if v["extra"]) or "-"
    print(f"| {name} | {data['cases']} | {data['mismatches']} | {wrong} | {flags} | {missing} | {extra} |")
print()
print("| emulator | unit cases | mismatches | fields wrong (cases) |")
print("|---|---|---|---|")
for name, values, unit in runs:
    data, why = report(name, "-unit", unit)
    results[name].append((data, why, int(unit)))
    if data is None:
        print(f"| {name} | {why} | | |")
        continue
    fields = {}
    for record in data["records"]:
        if record.get("signal"):
            field = record["signal"]
            fields[field] = fields.get(field, 0) + 1
            continue
        for part in record.get("differs", "").split(", "):
            field = part.split(" ")[0]
            fields[field] = fields.get(field, 0) + 1
    shown = " ".join(f"{k} {v}" for k, v in sorted(fields.items(), key=lambda kv: -kv[1])) or "-"
    print(f"| {name} | {data['cases']} | {data['mismatches']} | {shown} |")

# The gate: each gated emulator's runs, against its known failures.
failing = 0
for name, known in sorted(expect.items()):
    problems = []
    for (data, why, status), what in zip(results[name], ("values", "unit")):
        if data is None:
            problems.append(f"{what}: {why}")
        elif status != 0:
            unreadable = data["unreadable_lines"]
            problems.append(f"{what}: {data['failed']} failure(s)" +
                            (f", {unreadable} unreadable line(s)" if unreadable else "") +
                            ("" if status == 1 else f" (exit {status})"))
    failing += 1 if problems else 0
    print(f"\ngate: {name}: " + (f"fails beyond its known failures ({known}): " + "; ".join(problems)
                                  if problems else f"within its known failures ({known})"))
sys.exit(1 if failing else 0)
PY
