#!/usr/bin/python3
"""numeric-cases as its users drive it: a table with planted faults, read
through filters and in every format; the summary's counts add up to the
mismatches, records name the original line, exit statuses are as documented.
Usage: check-runner.py NUMERIC_CASES TABLE"""
import json
import pathlib
import subprocess
import sys

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[1] / "support"))
from checks import Checks  # noqa: E402

program, table = sys.argv[1:3]
check = Checks()
lines = pathlib.Path(table).read_text().splitlines()
# Plant two faults: a wrong flag on a case line, and a wrong result on another.
cases = [i for i, line in enumerate(lines) if line and not line.startswith("#")]
flag_at, result_at = cases[3], cases[7]
fields = lines[flag_at].split()
fields[7] = "-" if fields[7] != "-" else "i"
lines[flag_at] = " ".join(fields)
fields = lines[result_at].split()
fields[6] = fields[6][:-1] + ("0" if fields[6][-1] != "0" else "1")
lines[result_at] = " ".join(fields)
planted = "\n".join(lines) + "\n"


def run(*args, stdin=planted):
    return subprocess.run([program, *args], input=stdin, capture_output=True, text=True)


report = run("--summary", "--format", "json", "--max-report", "0", "-")
data = json.loads(report.stdout)
engines = len(data["summary"])
check("exit status with mismatches", 1, report.returncode)
check("mismatches: two planted faults on every engine", 2 * engines, data["mismatches"])
for summary in data["summary"]:
    cells = summary["cells"]
    check(f"{summary['engine']}: cells add up to its mismatches", summary["mismatches"],
          sum(c["wrong_results"] + c["wrong_flags"] for c in cells))
    check(f"{summary['engine']}: cells add up to the cases", data["cases"], sum(c["cases"] for c in cells))
check("records name the original lines from standard input", {flag_at + 1, result_at + 1},
      {r["line"] for r in data["records"]})
op = lines[flag_at].split()[0]
filtered = json.loads(run("--op", op, "--format", "json", "-").stdout)
check(f"--op {op}: every record is of {op}", True,
      all(r["case"].split()[0] == op for r in filtered["records"]))
check(f"--op {op}: the planted fault of {op} keeps its line", True,
      flag_at + 1 in {r["line"] for r in filtered["records"]})
tsv = run("--format", "tsv", "--max-report", "1", "-").stdout.splitlines()
check("--max-report 1 prints one record", 1, sum(1 for line in tsv if line.startswith("mismatch\t")))
check("exit status when all agree", 0, run(table, stdin="").returncode)
check("exit status for an unknown option", 2, run("--frobnicate").returncode)
check("exit status for an unreadable line", 2, run("-", stdin="mull 64 ne\n").returncode)
check("--help documents the exit statuses", True, "exit status" in run("--help").stdout)

# Input as it arrives in practice.
clean = pathlib.Path(table).read_text()
one_case = next(line for line in clean.splitlines() if line and not line.startswith("#")) + "\n"
check("a byte-order mark before the first case is skipped", 0, run("-", stdin="\ufeff" + one_case).returncode)
check("lower-case hex reads", 0, run("-", stdin=one_case.lower()).returncode)
nul = run("-", stdin="mul\0 64 ne\n")
check("a NUL in a line is shown escaped", True, "mul\\0 64 ne" in nul.stdout)
check("the closing line counts cases by engines",
      f"{data['cases'] * engines - data['mismatches']} passed, {data['mismatches']} failed",
      run("--max-report", "0", "-").stdout.splitlines()[-1])
for what, args, stdin in (("an empty table", ["-"], ""), ("a filter that matches nothing", ["--op", "xam", "-"], one_case
                                                           if not one_case.startswith("xam") else "")):
    for fmt in ("text", "tsv", "json"):
        empty = run("--format", fmt, *args, stdin=stdin)
        check(f"{what}, {fmt}: exit 2 with a message", (2, True),
              (empty.returncode, "no cases read" in empty.stderr))
check("the TSV report starts with its header row", True, tsv[0].startswith("kind\t"))
bad = "x\n" * 100000
flood = run("-", stdin=bad)
check("unreadable lines: every one counted", True, "100000 unreadable line(s)" in flood.stdout)
check("unreadable lines: only the first few shown", True, len(flood.stdout.splitlines()) < 60)
invalid = run("--format", "json", "-", stdin="mul \udcff\n".encode("utf-8", "surrogateescape").decode("latin-1"))
try:
    json.loads(invalid.stdout)
    valid = True
except ValueError:
    valid = False
check("JSON stays valid whatever the bytes of a line", True, valid)
check("-- ends the options", 2, run("--", "--summary").returncode)
check("an option given twice is refused", 2, run("--summary", "--summary", "-").returncode)
check("an empty --op list is refused", 2, run("--op", "", "-").returncode)
missing = run("/nonexistent/table.cases")
check("an unreadable file's message says why", True, "No such file or directory" in missing.stderr)

# Tables from the generator: a header that promises a trailer, which counts the cases.
generated = "# Generated by numeric-cases-generate 1 1; a trailer counts the cases\n" + one_case
check("a generated table with its trailer", 0, run("-", stdin=generated + "# end of table: cases 1\n").returncode)
check("a generated table cut short", 2, run("-", stdin=generated).returncode)
check("a trailer that disagrees", 2, run("-", stdin=generated + one_case + "# end of table: cases 1\n").returncode)
check("two tables spliced into one", 2,
      run("-", stdin=generated + "# end of table: cases 1\n" + one_case).returncode)
check.finish("runner")
