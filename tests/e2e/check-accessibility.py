#!/usr/bin/python3
"""The main window as a screen reader finds it, through AT-SPI: a frame
"Form1" holding push buttons "Button1" and "Button2" and a text "Memo1";
pressing Button1 through its action fills the text with the five lines.
Usage: check-accessibility.py (with the program running on the bus)"""
import pathlib
import sys
import time

import pyatspi

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[1] / "support"))
from checks import Checks  # noqa: E402

check = Checks()


def find_application(name):
    desktop = pyatspi.Registry.getDesktop(0)
    for _ in range(100):
        for i in range(desktop.childCount):
            application = desktop.getChildAtIndex(i)
            if application is not None and application.name == name:
                return application
        time.sleep(0.1)
    return None


def eventually(read, expected):
    actual = None
    for _ in range(50):
        actual = read()
        if actual == expected:
            break
        time.sleep(0.1)
    return actual


application = find_application("rounding-probes")
if application is None:
    print("FAILED: rounding-probes is not on the accessibility bus")
    sys.exit(1)
window = application.getChildAtIndex(0)
check("the main window's role and name", ("frame", "Form1"), (window.getRoleName(), window.name))
controls = [window.getChildAtIndex(i) for i in range(window.childCount)]
check("its controls, in order",
      [("push button", "Button1"), ("text", "Memo1"), ("push button", "Button2")],
      [(c.getRoleName(), c.name) for c in controls])
by_name = {c.name: c for c in controls}
memo = by_name.get("Memo1")
text = lambda: memo.queryText().getText(0, -1) if memo else None
check("the text at start", "Memo1", text())
button = by_name.get("Button1")
action = button.queryAction() if button else None
names = [action.getName(i) for i in range(action.nActions)] if action else []
check("Button1 can be pressed", True, any(n.lower() in ("press", "click") for n in names))
if action and names:
    action.doAction(next(i for i, n in enumerate(names) if n.lower() in ("press", "click")))
check("the text after pressing Button1", "4\n5\n5\n5\n5", eventually(text, "4\n5\n5\n5\n5"))
check.finish("accessibility")
