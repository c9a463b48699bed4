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

# Waits until CHECK succeeds while the server PID runs, 45 s at most: on a
# machine busy with a parallel test run a start can take many seconds.
# Usage: started NAME PID LOG CHECK...
started() {
  local name=$1 pid=$2 log=$3
  shift 3
  local deadline=$((SECONDS + 45))
  until "$@"; do
    if ! kill -0 "$pid" 2>/dev/null || [ "$SECONDS" -ge "$deadline" ]; then
      echo "x-session: $name did not start" >&2
      cat "$log" >&2
      exit 1
    fi
    sleep 0.05
  done
}
has_display() { [ -s "$session/display" ]; }
# openbox sets its check window before it manages new windows (a window
# mapped in between is never shown); the work area comes once it manages the screen.
manages_screen() { xprop -root _NET_WORKAREA 2>/dev/null | grep -q '='; }

exec 3>"$session/display"
Xvfb -displayfd 3 -screen 0 "${X_SESSION_SCREEN:-1280x1024x24}" -nolisten tcp >"$session/xvfb.log" 2>&1 &
pids+=($!)
exec 3>&-
started Xvfb "${pids[0]}" "$session/xvfb.log" has_display
export DISPLAY=":$(cat "$session/display")"
export XDG_RUNTIME_DIR=$session X_SESSION=$session
openbox --sm-disable >"$session/openbox.log" 2>&1 &
pids+=($!)
started openbox "${pids[1]}" "$session/openbox.log" manages_screen
"$@"
