#!/usr/bin/env python3
"""The transcendental rows of the emulator report: how far each subject's
results are from a transcendental table's (numeric-cases-generate
transcendental, whose comments name each section's operation and domain),
per instruction and domain.

Usage: transcendental-rows.py TABLE [--all-roundings NAME] NAME=REPORT.json...

Each REPORT is numeric-cases --format json --max-report 0 on TABLE (every
mismatch recorded). A case's result is identical, one unit in the last
place off (each value that differs, across a binade's edge too), or further
(another value, C2 wrong, a NaN for a number); apart from it, its flags
(C1 aside) and C1 are counted wrong or not. Rows are round to nearest, and
for the subject named by --all-roundings every rounding."""
import json
import sys


def order(word):
    """An extended value's place among its sign's values, or None."""
    if len(word) != 21 or word[4] != ":":
        return None
    try:
        field, significand = int(word[:4], 16), int(word[5:], 16)
    except ValueError:
        return None
    exponent = field & 0x7FFF
    integer = significand >> 63
    if exponent == 0x7FFF or (exponent != 0) != bool(integer):
        return None
    key = significand if exponent == 0 else (exponent << 63) + (significand & ((1 << 63) - 1))
    return field >> 15, key


def distance(expected, got):
    """identical, last-place or further."""
    e, g = expected.split(), got.split()
    if e == g:
        return "identical"
    if len(e) != len(g):
        return "further"
    for a, b in zip(e, g):
        if a == b:
            continue
        oa, ob = order(a), order(b)
        if oa is None or ob is None or oa[0] != ob[0] or abs(oa[1] - ob[1]) != 1:
            return "further"
    return "last-place"


def sections(path):
    """Each case line's (op, rc, domain, expected result), by line number."""
    cases, domain = {}, None
    with open(path) as table:
        for number, line in enumerate(table, 1):
            text = line.split("#", 1)
            if not text[0].strip():
                words = line.split()
                if len(words) == 3 and words[0] == "#":
                    domain = words[2]
                continue
            words = text[0].split()
            arrow = words.index("->")
            cases[number] = (words[0], words[2], domain, " ".join(words[arrow + 1:-1]))
    return cases


def rows(cases, report):
    """Counts by (op, rc, domain): cases, identical, last-place, further,
    flags wrong (C1 aside), C1 wrong."""
    counts = {}
    for op, rc, domain, _ in cases.values():
        counts.setdefault((op, rc, domain), [0, 0, 0, 0, 0, 0])[0] += 1
    wrong = {}
    for record in report["records"]:
        if record.get("line") in cases:
            wrong[record["line"]] = record
    for number, (op, rc, domain, expected) in cases.items():
        c = counts[(op, rc, domain)]
        record = wrong.get(number)
        if record is None:
            c[1] += 1
            continue
        kind = "further" if record.get("signal") else distance(expected, record["result"])
        c[{"identical": 1, "last-place": 2, "further": 3}[kind]] += 1
        letters = record["missing"].replace("-", "") + record["extra"].replace("-", "")
        if letters.replace("^", ""):
            c[4] += 1
        if "^" in letters:
            c[5] += 1
    return counts


def main(argv):
    if len(argv) < 2:
        sys.exit(__doc__)
    table, rest = argv[1], argv[2:]
    every = None
    if rest[:1] == ["--all-roundings"]:
        every, rest = rest[1], rest[2:]
    cases = sections(table)
    print("| subject | instruction | domain | rc | cases | identical % | one ulp % | further % | "
          "flags wrong % (C1 aside) | C1 wrong % |")
    print("|---|---|---|---|---|---|---|---|---|---|")
    for argument in rest:
        name, path = argument.split("=", 1)
        try:
            with open(path) as f:
                report = json.load(f)
        except (OSError, ValueError) as error:
            print(f"| {name} | no report: {error} | | | | | | | | |")
            continue
        for (op, rc, domain), c in rows(cases, report).items():
            if rc != "ne" and name != every:
                continue
            n = c[0]
            shown = " | ".join(f"{100.0 * v / n:.2f}" for v in c[1:])
            print(f"| {name} | {op} | {domain} | {rc} | {n} | {shown} |")


if __name__ == "__main__":
    main(sys.argv)
