#!/usr/bin/python3
"""numeric-cases as its users drive it: a table with planted faults, read
through filters and in every format; the summary's counts add up to the
mismatches, records name the original line, exit statuses are as documented.
JUnit and TAP fail wherever the exit status does, and show known failures.
Unit cases gated by instruction, field and detail, and a run's mismatches
written as known failures that pass it.
Usage: check-runner.py NUMERIC_CASES TABLE NUMERIC_CASES_GENERATE
(unit-boundaries.cases beside TABLE)"""
import json
import pathlib
import re
import shutil
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[1] / "support"))
from checks import Checks  # noqa: E402

program, table, generator = sys.argv[1:4]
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

# The CI reports: whatever makes the run exit non-zero fails a test of the
# report too, known failures are shown, and tests keep their names.
def junit(*args, stdin=planted):
    report = run("--format", "junit", *args, stdin=stdin)
    return report.returncode, ET.fromstring(report.stdout)


def tap(*args, stdin=planted):
    report = run("--format", "tap", *args, stdin=stdin)
    return report.returncode, report.stdout


def problems(root, element):
    return [(case.get("classname"), case.get("name"), p.get("message"), p.text or "")
            for case in root.iter("testcase") for p in case.findall(element)]


def not_ok(text):
    return [line for line in text.splitlines() if line.startswith("not ok ")]


value_name = re.compile(r"[a-z0-9]+ (64|53|24) (ne|dn|up|tz)")
# Every case line wrong in its result: more failing tests than --max-report's
# default 20 records, each with its own.
wrong = "\n".join(" ".join(f[:6] + [f[6][:-1] + ("0" if f[6][-1] != "0" else "1")] + f[7:])
                   if line and not line.startswith("#") and ":" in f[6] else line
                   for line in clean.splitlines() for f in [line.split()]) + "\n"
status, root = junit("-", stdin=wrong)
failures = problems(root, "failure")
check("JUnit, all wrong: exit 1, a failing test per engine x operation x PC x RC", (1, True),
      (status, len(failures) == int(root.get("failures")) > 20))
check("JUnit, all wrong: every failing test carries its own first records, newlines kept", [], [
    (engine, name) for engine, name, _, text in failures
    if f"\n  {engine} gives " not in text or not all(
        f": {name} " in record for record in text.splitlines() if not record.startswith("  "))])
check("JUnit: test names are operation, PC and RC, no counts", [],
      [c.get("name") for c in root.findall("./testsuite/testcase")
       if c.get("classname") != "table" and not value_name.fullmatch(c.get("name"))])
names = lambda root: sorted((c.get("classname"), c.get("name")) for c in root.iter("testcase"))  # noqa: E731
check("JUnit: the same tests whatever the count of cases", names(junit("-", stdin=clean)[1]),
      names(junit("-", stdin=clean + "\n".join(clean.splitlines()[-40:]) + "\n")[1]))
status, text = tap("-", stdin=wrong)
check("TAP, all wrong: every failing test's YAML holds its records, newlines kept", True,
      len(not_ok(text)) > 20 and all(block.count("        - |2-\n          ") >= 1 and
                                     "\n            " in block
                                     for block in text.split("\nnot ok ")[1:]))

# Input that is no verdict: each fails its table's test, in error.
cut = generated  # a header promising the trailer, none at the end
spliced = generated + "# end of table: cases 1\n" + one_case
for what, args, stdin, reason in (
        ("an unreadable line", ["-"], "mull 64 ne\n" + one_case, "standard input line 1: expected 8 fields"),
        ("a table cut short", ["-"], cut, "standard input line 2: the table ends without its trailer: cut short"),
        ("two tables spliced", ["-"], spliced, "standard input line 4: a line after the table's trailer"),
        ("an unreadable file", ["/nonexistent/table.cases", table], "",
         "cannot read /nonexistent/table.cases: No such file or directory")):
    status, root = junit(*args, stdin=stdin)
    errors = problems(root, "error")
    check(f"JUnit, {what}: exit 2, the table's test in error naming why", (2, True, True),
          (status, len(errors) == int(root.get("errors")) == 1, errors[0][2].startswith(reason)))
    status, text = tap(*args, stdin=stdin)
    check(f"TAP, {what}: exit 2, the table's test not ok, naming why", (2, True), (
        status, len(not_ok(text)) == 1 and not_ok(text)[0].startswith("not ok") and
        " - table " in not_ok(text)[0] and reason in text))
status, root = junit("/nonexistent/table.cases", table)
check("an unreadable file: the other tables still run and pass", ("0", True),
      (root.get("failures"), any(c.get("name") == table for c in root.iter("testcase"))))
raw = subprocess.run([program, "--format", "junit", "-"], input=b"mul\0 64\x01 ne \xff \xef\xbf\xbe\n",
                     capture_output=True).stdout
check("JUnit: control bytes, broken UTF-8 and U+FFFE stay well-formed XML, escaped as the text shows them",
      True, "mul\\0 64\\x01 ne \ufffd \ufffd" in problems(ET.fromstring(raw), "error")[0][3])
for what, stdin in (("an empty table", ""), ("only unreadable lines", "x\n")):
    status, root = junit("-", stdin=stdin)
    check(f"JUnit, {what}: no cases read is an error", (2, True),
          (status, any(m.startswith("no cases read") for _, _, m, _ in problems(root, "error"))))
    check(f"TAP, {what}: Bail out!", True, "\nBail out! no cases read" in tap("-", stdin=stdin)[1])

# Known failures: skipped and TODO with their pattern; a stale one fails
# the known failures' test with --strict-expect.
known = lines[result_at].split()
patterns = tempfile.NamedTemporaryFile("w", suffix=".expect")
patterns.write(f"{known[0]} {known[1]} {known[2]} result *\nsqrt 24 tz flags extra:z\n")
patterns.flush()
expect_file = patterns.name
status, root = junit("--expect", expect_file, "-")
skipped = [(c.get("name"), s.get("message")) for c in root.iter("testcase") for s in c.findall("skipped")]
check("JUnit: the test a known failure fits is skipped, the message naming the pattern",
      [(" ".join(known[:3]), f"known failure: {' '.join(known[:3])} result * ({expect_file} line 1)")] * engines,
      skipped)
check("JUnit: the stale pattern fails nothing without --strict-expect", 1, len(problems(root, "failure")) // engines)
status, root = junit("--expect", expect_file, "--strict-expect", "-")
stale = [p for p in problems(root, "failure") if p[0] == "known failures"]
check("JUnit, --strict-expect: the stale pattern fails the known failures' test, naming it", [True],
      [f"{expect_file} line 2: sqrt 24 tz flags extra:z matched nothing" in p[2] for p in stale])
status, text = tap("--expect", expect_file, "--strict-expect", "-")
check("TAP: known failures are TODO with their pattern, the stale one not ok", (engines, True), (
    sum(1 for line in not_ok(text) if line.endswith(f"# TODO known failure: {' '.join(known[:3])} result * "
                                                    f"({expect_file} line 1)")),
    any(re.fullmatch(r"not ok \d+ - known failures", line) for line in not_ok(text))))
for what, path, contents in (("a known failures file that cannot be read", "/nonexistent/known.txt", None),
                             ("an unreadable pattern", expect_file, "frob\n")):
    if contents:
        patterns.seek(0)
        patterns.truncate()
        patterns.write(contents)
        patterns.flush()
    status, root = junit("--expect", path, "-")
    check(f"JUnit, {what}: exit 2, the known failures' test in error naming it", (2, True), (
        status, [p[:2] for p in problems(root, "error")] == [("known failures", "known failures")] and
        path in problems(root, "error")[0][2]))
    check(f"TAP, {what}: Bail out! naming it", True,
          re.search(r"^Bail out! .*" + re.escape(path), tap("--expect", path, "-")[1], re.M) is not None)

# Unit cases: one test per instruction, by its mnemonic.
units = pathlib.Path(table).with_name("unit-boundaries.cases").read_text().splitlines()
fld1_at = next(i for i, line in enumerate(units) if line.startswith("unit D9E8 "))
fields = units[fld1_at].split("  #")[0].split()
fields[21] = "0000" if fields[21] != "0000" else "0001"  # the status word after
units[fld1_at] = " ".join(fields)
status, root = junit("--engine", "model", "-", stdin="\n".join(units) + "\n")
unit_tests = {c.get("name"): c for c in root.iter("testcase") if c.get("name").startswith("unit ")}
check("JUnit: unit cases are one test per mnemonic", True,
      {"unit fld1", "unit fldpi", "unit fbstp", "unit fld"} <= set(unit_tests) and
      all(re.fullmatch(r"unit f[a-z0-9]+", name) for name in unit_tests))
check("JUnit: their cases add up to the table's", sum(1 for line in units if line.startswith("unit ")),
      sum(int(c.find("properties/property[@name='cases']").get("value")) for c in unit_tests.values()))
check("JUnit: the planted fault fails unit fld1 alone, with its record", [("unit fld1", True)],
      [(name, f"line {fld1_at + 1}: unit D9E8 " in text and "\n  model differs from the table in " in text)
       for _, name, _, text in problems(root, "failure")])
# Reader faults: a field is echoed escaped and cut, so a message stays whole and one line.
nul = run("-", stdin="mul 64 ne 4001:9FF\0FF 3FFF:8000000000000000 -> 4001:9FFFFFFFFFFFFFFF -\n")
check("a NUL inside a field: the message goes on past it", True,
      "operand A '4001:9FF\\0FF' is not SSSS:MMMMMMMMMMMMMMMM" in nul.stdout)
long_field = run("-", stdin="mul 64 ne 4001:" + "9" * 100000 + " 3FFF:8000000000000000 -> 4001:9FFFFFFFFFFFFFFF -\n")
check("a 100,000-digit field: echoed cut, with its length", (True, True),
      ("...' (100005 characters) is not" in long_field.stdout, len(long_field.stdout) < 1000))

# Unit cases as a subject gives them, checked by reference: a flag of SW and a
# register planted wrong.
unit_lines = (pathlib.Path(table).parent / "unit-boundaries.cases").read_text().splitlines()
units = [i for i, line in enumerate(unit_lines) if line.startswith("unit")]
AFTER_SW, AFTER_R0 = 21, 24


def planted_unit(line, field, flip):
    fields = line.split("#")[0].split()
    value = fields[field] if fields[field] != "=" else fields[field - 16]
    fields[field] = flip(value)
    return " ".join(fields)


c1_at = units[2]
unit_lines[c1_at] = planted_unit(unit_lines[c1_at], AFTER_SW, lambda sw: f"{int(sw, 16) ^ 0x0200:04X}")
sign_at = next(i for i in units[3:] if any(f != "=" for f in unit_lines[i].split()[AFTER_R0:AFTER_R0 + 8]))
register = AFTER_R0 + next(r for r, f in enumerate(unit_lines[sign_at].split()[AFTER_R0:AFTER_R0 + 8]) if f != "=")
unit_lines[sign_at] = planted_unit(unit_lines[sign_at], register, lambda r: f"{int(r[0], 16) ^ 8:X}" + r[1:])
unit_table = "\n".join(unit_lines) + "\n"
subject = ["--reference", "model", "--label", "subject"]
report = json.loads(run(*subject, "--format", "json", "-", stdin=unit_table).stdout)
records = {r["line"]: r for r in report["records"]}
check("unit records: the two planted lines", {c1_at + 1, sign_at + 1}, set(records))
record = records.get(c1_at + 1, {})
check("a unit record's JSON names its fields", (True, 8, True),
      (all(k in record for k in ("insn", "instruction", "before", "expected", "mem", "eflags", "cw", "sw", "tw", "fop")),
       len(record.get("registers", [])), record.get("insn") == unit_lines[c1_at].split()[1]))
check("a unit record: SW on both sides, differing in C1", [("SW", "C1", True)],
      [(f["field"], f["detail"], int(f["got"], 16) ^ int(f["expected"], 16) == 0x0200) for f in record.get("fields", [])])
sign = records.get(sign_at + 1, {}).get("fields", [{}])[0]
check("a unit record: the register planted, differing in its sign", (f"R{register - AFTER_R0}", "sign"),
      (sign.get("field"), sign.get("detail")))
text = run(*subject, "-", stdin=unit_table).stdout
check("a unit record in text shows both sides", (True, True, True),
      ("  subject differs from the reference (model) in SW C1\n" in text, "\n  subject gives SW " in text,
       "\n  the reference (model) gives SW " in text))

# Patterns for unit cases, and --op by instruction.
work = pathlib.Path(tempfile.mkdtemp())
known = work / "known.txt"
c1_instruction = record.get("instruction", "?")
for patterns, failed in ((f"unit {c1_instruction} SW C1\n", 1), ("unit * SW C1+\nunit * R* sign\n", 0),
                         ("unit fld* SW SF\nunit * TW *\n", 2), ("unit * * *\n", 0)):
    known.write_text(patterns)
    result = run(*subject, "--expect", str(known), "-", stdin=unit_table)
    check(f"--expect {patterns!r}: {failed} failed", (f" {failed} failed, ", 1 if failed else 0),
          (re.search(r" \d+ failed, ", result.stdout.splitlines()[-1]).group(0), result.returncode))
known.write_text("unit fldd SW SF\n")
typo = run("--expect", str(known), "-", stdin=unit_table)
check("--expect: a misspelt instruction is named", (2, True), (typo.returncode, "no instruction is named like 'fldd'" in typo.stderr))
only_units = json.loads(run("--op", "unit", "--format", "json", "-", stdin=planted + unit_table).stdout)
check("--op unit: the unit cases alone", len(units), only_units["cases"])
fld = json.loads(run("--op", "fld*", "--format", "json", "--max-report", "0", "-", stdin=unit_table).stdout)
check("--op fld*: unit cases of the fld family alone", (True, True),
      (0 < fld["cases"] < len(units), all(r["instruction"].startswith("fld") for r in fld["records"])))
check("--op: an unknown instruction is refused", 2, run("--op", "fldx", "-", stdin=unit_table).returncode)

# A baseline in one step: the run's mismatches written, then fed back, pass it.
both = planted + unit_table
for what, args in (("engines against the table", []), ("a subject by reference", subject)):
    baseline = work / "baseline.txt"
    first = run(*args, "--write-expect", str(baseline), "-", stdin=both)
    again = run(*args, "--expect", str(baseline), "--strict-expect", "-", stdin=both)
    failed = int(re.search(r"(\d+) failed", first.stdout.splitlines()[-1]).group(1))
    check(f"--write-expect, {what}: fed back, the same run passes", (1, 0, f"0 failed, {failed} expected"),
          (first.returncode, again.returncode, again.stdout.splitlines()[-1].split(" passed, ")[-1]))
    check(f"--write-expect, {what}: a comment per group with its count and first case", True,
          all(re.match(r"# \d+ case\(s\), first standard input line \d+: ", line)
              for line in baseline.read_text().split("\n\n")[1:]))
check("--write-expect to a file it cannot write: exit 2 with the reason", (2, True),
      (lambda r: (r.returncode, "No such file or directory" in r.stderr))(
          run("--write-expect", "/nonexistent/known.txt", "-", stdin=both)))

# States before alone, from the generator, completed by a harness (here the
# generator itself, then planted wrong) and gated by their baseline.
operands = subprocess.run([generator, "--operands-only", "--op", "unit", "unit", "3", "200"],
                          capture_output=True, text=True).stdout
check("--operands-only unit: states before alone", (True, True),
      (all("->" not in line for line in operands.splitlines() if line.startswith("unit")), "cases 200" in operands))
(work / "operands.cases").write_text(operands)
completed = subprocess.run([generator, "--engine", "model", "--complete", str(work / "operands.cases")],
                           capture_output=True, text=True).stdout.splitlines()
cases_at = [i for i, line in enumerate(completed) if line.startswith("unit")]
for i in cases_at[::7]:
    completed[i] = planted_unit(completed[i], AFTER_SW, lambda sw: f"{int(sw, 16) ^ 0x0040:04X}")
wrong = "\n".join(completed) + "\n"
baseline = work / "unit-baseline.txt"
first = run(*subject, "--write-expect", str(baseline), "-", stdin=wrong)
again = run(*subject, "--expect", str(baseline), "--strict-expect", "-", stdin=wrong)
check("a harness's unit table: wrong in SF, its baseline passes it", (1, 0, "0 failed", True),
      (first.returncode, again.returncode, again.stdout.splitlines()[-1].split(", ")[1],
       all(line.endswith(" SW SF") for line in baseline.read_text().splitlines() if line.startswith("unit"))))
shutil.rmtree(work)
check.finish("runner")
