#!/usr/bin/python3
"""Checks rounding-explain against an independent computation: every exact
decimal it prints (operands, results, the exact rounding and the difference)
recomputed from the bits with Python's own big integers and decimals; the
values behind the window's lines checked by their bits; the exit statuses.
Usage: check-explain.py ROUNDING_EXPLAIN"""
import json
import pathlib
import subprocess
import sys
from decimal import ROUND_HALF_UP, Decimal, getcontext
from fractions import Fraction

program = sys.argv[1]
getcontext().prec = 20000
sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[1] / "support"))
from checks import Checks  # noqa: E402

check = Checks()


def exact_extended(bits):
    field, significand = int(bits[:4], 16), int(bits[5:], 16)
    sign, exponent = field >> 15, field & 0x7FFF
    if exponent == 0x7FFF:
        return None
    power = (exponent if exponent else 1) - 16383 - 63
    value = Fraction(significand) * (Fraction(2) ** power)
    return ("-" if sign else ""), value


def exact_double(bits):
    n = int(bits, 16)
    sign, exponent, fraction = n >> 63, (n >> 52) & 0x7FF, n & ((1 << 52) - 1)
    value = Fraction(fraction | (1 << 52 if exponent else 0)) * Fraction(2) ** ((exponent or 1) - 1075)
    return ("-" if sign else ""), value


def positional(sign, value):
    """Every digit of a non-negative dyadic or decimal fraction, plainly."""
    if value == 0:
        return sign + "0"
    scale = 0
    while value.denominator != 1:
        value *= 10
        scale += 1
    digits = str(value.numerator)
    if scale == 0:
        return sign + digits
    digits = digits.rjust(scale + 1, "0")
    text = digits[:-scale] + "." + digits[-scale:]
    return sign + text.rstrip("0").rstrip(".")


def run(*args):
    output = subprocess.run([program, "--format", "json", "--digits", "all", *args],
                            capture_output=True, text=True)
    return json.loads(output.stdout)


def check_decimals(report, label):
    for run_ in report["runs"]:
        for number, step in enumerate(run_["steps"], 1):
            for role in ("a", "b", "result", "double"):
                shown = step.get(role)
                # Extended bits and doubles; an int32, an int64 or a comparison needs no check.
                if not shown or (role != "double" and ":" not in shown["bits"]):
                    continue
                exact = exact_double(shown["bits"]) if role == "double" else exact_extended(shown["bits"])
                if exact is None:
                    continue
                sign, value = exact
                check(f"{label} {run_['engine']} step {number} {step['op']} {role} decimal",
                      positional(sign, value), shown["decimal"])


reports = {}
for args in (["button1"], ["button2"], ["round", "1.005", "-2"], ["round", "4001:9FFFFFFFFFFFFFFF", "-10"],
             ["round", "2.5L", "0"], ["round", "-0.125", "-2"], ["power", "10", "-19"], ["trunc", "-2.5"]):
    label = " ".join(args)
    report = run(*args)
    reports[label] = report
    check_decimals(report, label)
    if "exact_rounding" in report:
        rounding = report["exact_rounding"]
        written = Decimal(rounding["written"])
        digit = report["digit"]
        expected = written.quantize(Decimal(1).scaleb(digit), rounding=ROUND_HALF_UP)
        check(f"{label}: exact rounding", expected, Decimal(rounding["expected"]))
        computed = Decimal(report["runs"][0]["result"]["decimal"])
        check(f"{label}: difference", computed - expected, Decimal(rounding.get("difference", "0")))
        check(f"{label}: differs", computed != expected, rounding["differs"])
    if "exact_rounding_of_held" in report:
        rounding = report["exact_rounding_of_held"]
        held = Decimal(rounding["held"])
        check(f"{label}: the held value is the one shown", held, Decimal(report["value"]["decimal"]))
        expected = held.quantize(Decimal(1).scaleb(report["digit"]), rounding=ROUND_HALF_UP)
        check(f"{label}: exact rounding of the held value", expected, Decimal(rounding["expected"]))
        computed = Decimal(report["runs"][0]["result"]["decimal"])
        check(f"{label}: difference from the held value's rounding", computed - expected,
              Decimal(rounding.get("difference", "0")))

steps = {label: report["runs"][0]["steps"] for label, report in reports.items()}
results = [step["result"]["bits"] for step in steps["button2"]]
for bits in ("4040:AD78EBC5AC61FFFF", "4022:BA43B73FFFFFFFFF", "4022:BA43B74007FFFFFF"):
    check(f"button2 shows {bits}", True, bits in results)
check("button2: adding one half leaves 4040:AD78EBC5AC61FFFF unchanged", True,
      any(s["op"] == "add" and s["a"]["bits"] == s["result"]["bits"] == "4040:AD78EBC5AC61FFFF" for s in steps["button2"]))
check("button2 lines", ["4", "5"], reports["button2"]["runs"][0]["lines"])
products = {s["result"]["bits"]: s["result"]["decimal"] for s in steps["button1"] if s["op"] == "mul"}
check("button1 p1", positional(*exact_extended("3FFA:CCCCCCCCCCCCCE00")), products.get("3FFA:CCCCCCCCCCCCCE00"))
check("button1 p2", positional(*exact_extended("4001:A0000000000000F0")), products.get("4001:A0000000000000F0"))
check("button1 lines", ["4", "5", "5", "5", "5"], reports["button1"]["runs"][0]["lines"])
r = reports["round 1.005 -2"]
check("round 1.005 -2: the double nearest 1.005, below it", "1.00499999999999989341858963598497211933135986328125",
      r["value"]["decimal"])
check("round 1.005 -2: expected 1.01", "1.01", r["exact_rounding"]["expected"])
check("round 1.005 -2: the result is not 1.01", True, r["runs"][0]["result"]["decimal"] != "1.01")
check("round 1.005 -2: says it differs", True, r["exact_rounding"]["differs"])
check("round 1.005 -2: the double it receives rounds to 1", "1", r["exact_rounding_of_held"]["expected"])
check("button1: the first three lines are constants, the last two from the stores", [0, 0, 0, 2, 8],
      reports["button1"]["runs"][0]["line_steps"])

for args, status in ((["round", "x", "2"], 2), (["round", "1", "300"], 2), (["frobnicate"], 2),
                     (["--help"], 0), (["trunc", "7FFF:C000000000000000"], 1), ([], 0),
                     (["trunc", "1e+-5L"], 2), (["trunc", "1e100000L"], 2)):
    check(f"exit status of {' '.join(args)}", status,
          subprocess.run([program, *args], capture_output=True).returncode)

check.finish("explain")
