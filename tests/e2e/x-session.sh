#!/usr/bin/env bash
# Runs COMMAND in a private X session: Xvfb with openbox, managing the screen
# before COMMAND starts, both stopped afterwards whatever COMMAND does. The
# end-to-end tests and the first-paint benchmark run in one.
# Usage: x-session.sh COMMAND [ARG...]
set -euo pipefail
for tool in Xvfb openbox xprop; do
  command -v "$tool" >/dev/null || { echo "x-session: '$tool' is missing; run scripts/test.sh to install it" >&2; exit 1; }
done

session=$(mktemp -d)
chmod 700 "$session"
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$session"
}
trap cleanup EXIT

exec 3>"$session/display"
Xvfb -displayfd 3 -screen 0 "${X_SESSION_SCREEN:-1280x1024x24}" -nolisten tcp >"$session/xvfb.log" 2>&1 &
pids+=($!)
exec 3>&-
for _ in $(seq 100); do [ -s "$session/display" ] && break; sleep 0.05; done
[ -s "$session/display" ] || { echo "x-session: Xvfb did not start" >&2; cat "$session/xvfb.log" >&2; exit 1; }
export DISPLAY=":$(cat "$session/display")"
export XDG_RUNTIME_DIR=$session X_SESSION=$session
openbox --sm-disable >"$session/openbox.log" 2>&1 &
pids+=($!)
# openbox sets its check window before it manages new windows (a window
# mapped in between is never shown); the work area comes once it manages the screen.
for _ in $(seq 200); do xprop -root _NET_WORKAREA 2>/dev/null | grep -q '=' && break; sleep 0.05; done
xprop -root _NET_WORKAREA 2>/dev/null | grep -q '=' || { echo "x-session: openbox did not start" >&2; exit 1; }
"$@"
