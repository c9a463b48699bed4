#!/usr/bin/env bash
# Runs COMMAND in a private X session with Wine: Xvfb with openbox, and a new
# Wine prefix that is removed afterwards. The Windows tests and the
# Windows program run in it. Usage: wine-session.sh COMMAND [ARG...]
set -euo pipefail
for tool in Xvfb openbox xprop wine wineboot wineserver; do
  command -v "$tool" >/dev/null || { echo "wine-session: '$tool' is missing; run scripts/test.sh to install it" >&2; exit 1; }
done

session=$(mktemp -d)
chmod 700 "$session"
pids=()
cleanup() {
  wineserver -k 2>/dev/null || true
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$session"
}
trap cleanup EXIT

exec 3>"$session/display"
Xvfb -displayfd 3 -screen 0 "${WINE_SESSION_SCREEN:-1280x1024x24}" -nolisten tcp >"$session/xvfb.log" 2>&1 &
pids+=($!)
exec 3>&-
for _ in $(seq 50); do [ -s "$session/display" ] && break; sleep 0.1; done
export DISPLAY=":$(cat "$session/display")"
export XDG_RUNTIME_DIR=$session
openbox --sm-disable >"$session/openbox.log" 2>&1 &
pids+=($!)
# openbox sets its check window early; the work area comes once it manages the screen.
for _ in $(seq 100); do xprop -root _NET_WORKAREA 2>/dev/null | grep -q '=' && break; sleep 0.1; done

export WINEPREFIX=$session/prefix WINEARCH=win32 WINEDEBUG=-all
# No add-on installers (.NET, HTML engine) are asked for.
export WINEDLLOVERRIDES="mscoree,mshtml="
wineboot -i >"$session/wineboot.log" 2>&1
wineserver -w
# One server for the whole session rather than one per program; the helper
# processes Wine starts with its first program stay with it, so they start
# here, apart from the output of the programs that follow.
wineserver -p
# Where the layout asks for Courier New, which Wine lacks, the metric-compatible
# face answers, as fontconfig has it answer on Linux.
wine reg add 'HKCU\Software\Wine\Fonts\Replacements' /v 'Courier New' /d 'Liberation Mono' /f \
  >"$session/reg.log" 2>&1 </dev/null
"$@"
