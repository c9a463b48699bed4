"""Checks that count their failures, for the test scripts written in Python."""
import sys


class Checks:
    def __init__(self):
        self.failures = 0

    def __call__(self, what, expected, actual):
        if expected == actual:
            print(f"ok: {what}")
        else:
            print(f"FAILED: {what}: expected {expected!r}, got {actual!r}")
            self.failures += 1

    def finish(self, kind):
        """Prints the count of failures and exits with 1 if there were any."""
        print(f"{self.failures} {kind} check(s) failed")
        sys.exit(1 if self.failures else 0)
