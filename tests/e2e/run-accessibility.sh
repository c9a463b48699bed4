#!/usr/bin/env bash
# The accessible tree of the real program, read through AT-SPI on a private
# session bus in a private X session, as a screen reader would read it.
# Usage: run-accessibility.sh PROGRAM OUTPUT_DIR
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
[ -n "${X_SESSION:-}" ] || exec "$here/x-session.sh" "$0" "$@"
[ -n "${A11Y_BUS:-}" ] || A11Y_BUS=1 exec dbus-run-session -- "$0" "$@"
program=$1
out=$2
mkdir -p "$out"
launcher=/usr/libexec/at-spi-bus-launcher
[ -x "$launcher" ] || { echo "accessibility: $launcher is missing; run scripts/test.sh to install it"; exit 1; }
"$launcher" --launch-immediately >"$out/at-spi.log" 2>&1 &
bus=$!
QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 "$program" >"$out/program-a11y.log" 2>&1 &
app=$!
trap 'kill "$app" "$bus" 2>/dev/null || true' EXIT
/usr/bin/python3 "$here/check-accessibility.py"
