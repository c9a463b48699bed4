#!/usr/bin/env bash
# The real program in a real X session: Xvfb with openbox. Checks the window
# as a user meets it, clicks both buttons, reads the text box back through
# the clipboard, saves a screenshot, closes the window and checks the exit.
# Usage: run-e2e.sh PROGRAM OUTPUT_DIR
set -euo pipefail
program=$1
out=$2
mkdir -p "$out"
for tool in Xvfb openbox xdotool xclip xwininfo xprop import; do
  command -v "$tool" >/dev/null || { echo "e2e: '$tool' is missing; run scripts/test.sh to install it"; exit 1; }
done

screen_w=1280 screen_h=1024
runtime=$(mktemp -d)
chmod 700 "$runtime"
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$runtime"
}
trap cleanup EXIT

exec 3>"$runtime/display"
Xvfb -displayfd 3 -screen 0 ${screen_w}x${screen_h}x24 -nolisten tcp >"$out/xvfb.log" 2>&1 &
pids+=($!)
exec 3>&-
for _ in $(seq 50); do [ -s "$runtime/display" ] && break; sleep 0.1; done
export DISPLAY=":$(cat "$runtime/display")"
export XDG_RUNTIME_DIR=$runtime
openbox --sm-disable >"$out/openbox.log" 2>&1 &
pids+=($!)
# openbox sets its check window early; the work area comes once it manages the screen.
for _ in $(seq 100); do xprop -root _NET_WORKAREA 2>/dev/null | grep -q '=' && break; sleep 0.1; done
sleep 0.5

failures=0
check() {  # check WHAT EXPECTED ACTUAL
  if [ "$2" == "$3" ]; then
    echo "ok: $1"
  else
    echo "FAILED: $1: expected '$2', got '$3'"
    failures=$((failures + 1))
  fi
}

# A sanitizer build reports leaks of its own code only.
LSAN_OPTIONS="suppressions=$(dirname "$0")/lsan-toolkit.supp" "$program" >"$out/program.log" 2>&1 &
app=$!
window=
for _ in $(seq 200); do
  window=$(xdotool search --onlyvisible --name '^Form1$' 2>/dev/null | head -1 || true)
  [ -n "$window" ] && break
  sleep 0.1
done
[ -n "$window" ] || { echo "FAILED: no window titled Form1"; xwininfo -root -tree | grep -v "has no name"; exit 1; }
# Let the window manager settle the frame and the final placement.
sleep 1

info=$(xwininfo -id "$window")
field() { echo "$info" | sed -n "s/^ *$1: *//p"; }
check "client width" 284 "$(field Width)"
check "client height" 152 "$(field Height)"
read -r left right top bottom < <(xprop -id "$window" _NET_FRAME_EXTENTS | sed 's/.*= //; s/,//g')
frame_w=$((284 + left + right)) frame_h=$((152 + top + bottom))
check "frame left edge, centred" $(((screen_w - frame_w) / 2)) $(($(field 'Absolute upper-left X') - left))
check "frame top edge, centred" $(((screen_h - frame_h) / 2)) $(($(field 'Absolute upper-left Y') - top))
check "top-level windows of the program" 1 "$(xdotool search --onlyvisible --pid "$app" | wc -l)"
check "windows the window manager manages" 1 \
  "$(xprop -root _NET_CLIENT_LIST | sed 's/.*#//' | tr ',' '\n' | grep -c 0x)"
# MainFormOnTaskBar: the main window itself is an ordinary window for the taskbar.
check "window type" "_NET_WM_WINDOW_TYPE_NORMAL" \
  "$(xprop -id "$window" _NET_WM_WINDOW_TYPE | sed 's/.*= //')"
check "kept off the taskbar" 0 "$(xprop -id "$window" _NET_WM_STATE | grep -c SKIP_TASKBAR || true)"
check "icon sizes" "16x16 24x24 32x32 48x48 256x256" \
  "$(xprop -id "$window" -notype -len 1000000 _NET_WM_ICON | sed -n 's/.*Icon (\([0-9]*\) x \([0-9]*\)).*/\1x\2/p' | xargs)"

click() { xdotool mousemove --window "$window" "$1" "$2" click 1; sleep 0.3; }
memo_text() {
  click 180 120
  xdotool key ctrl+a ctrl+c
  sleep 0.3
  xclip -o -selection clipboard | tr '\n' ' ' | sed 's/ $//'
}
check "text box at start" "Memo1" "$(memo_text)"
click 45 20
import -window root "$out/e2e-window.png"
check "after Button1" "4 5 5 5 5" "$(memo_text)"
click 45 46
check "after Button2" "4 5" "$(memo_text)"
click 180 120
xdotool key ctrl+End Return type "typed"
click 45 20
check "Button1 after typing" "4 5 5 5 5" "$(memo_text)"

xdotool windowactivate --sync "$window" key alt+F4
status=0
timeout 10 tail --pid="$app" -f /dev/null || { echo "FAILED: still running after close"; kill "$app"; }
wait "$app" || status=$?
check "exit code after closing" 0 "$status"
echo "screenshot: $out/e2e-window.png"
echo "$failures e2e check(s) failed"
[ "$failures" -eq 0 ]
