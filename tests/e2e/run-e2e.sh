#!/usr/bin/env bash
# The real program in a real X session (x-session.sh). Checks the window
# as a user meets it, clicks both buttons, reads the text box back through
# the clipboard, saves a screenshot, closes the window and checks the exit.
# Usage: run-e2e.sh PROGRAM OUTPUT_DIR FPU_PROBE
set -euo pipefail
program=$1
out=$2
probe=$3
mkdir -p "$out"
for tool in xdotool xclip xwininfo xprop xdpyinfo xrdb import convert; do
  command -v "$tool" >/dev/null || { echo "e2e: '$tool' is missing; run scripts/test.sh to install it"; exit 1; }
done

here=$(cd "$(dirname "$0")" && pwd)
[ -n "${X_SESSION:-}" ] || exec "$here/x-session.sh" "$0" "$@"
source "$here/checks.sh"
read -r screen_w screen_h < <(xdpyinfo | sed -n 's/ *dimensions: *\([0-9]*\)x\([0-9]*\).*/\1 \2/p')

# A sanitizer build reports leaks of its own code only. The probe runs the
# program as its child and reads its control word when asked.
LSAN_OPTIONS="suppressions=$here/lsan-toolkit.supp" "$probe" "$program" >"$out/probe.log" \
  2>"$out/program.log" &
runner=$!
app=
child() { app=$(pgrep -P "$runner" | head -1); [ -n "$app" ]; }
until_true child || { echo "FAILED: the program did not start"; exit 1; }
# The program ends with the test, on every way out.
trap 'kill "$app" "$runner" 2>/dev/null || true' EXIT
window=
find_window() {
  window=$(xdotool search --onlyvisible --name '^Form1$' 2>/dev/null | head -1 || true)
  [ -n "$window" ]
}
for _ in $(seq 4); do until_true find_window && break; done
[ -n "$window" ] || { echo "FAILED: no window titled Form1"; xwininfo -root -tree | grep -v "has no name"; exit 1; }
field() { echo "$info" | sed -n "s/^ *$1: *//p"; }
extents() { xprop -id "$window" _NET_FRAME_EXTENTS 2>/dev/null | sed -n 's/.*= //p' | tr -d ,; }
# The frame comes once the window manager has it; the window is then placed again.
framed() { [ -n "$(extents)" ]; }
until_true framed || true
read -r left right top bottom < <(extents)
frame_w=$((284 + left + right)) frame_h=$((152 + top + bottom))
centred="$(((screen_w - frame_w) / 2)) $(((screen_h - frame_h) / 2))"
frame_origin() {
  info=$(xwininfo -id "$window")
  echo "$(($(field 'Absolute upper-left X') - left)) $(($(field 'Absolute upper-left Y') - top))"
}
check_eventually "frame centred" "$centred" frame_origin
info=$(xwininfo -id "$window")
check "client width" 284 "$(field Width)"
check "client height" 152 "$(field Height)"
# Start-up loaded the ArithmeticContext, 1332, which reads back with the reserved bit as 1372.
# Each SIGUSR1 to the probe adds one "control word" line to its log.
answers() { grep -c '^control word ' "$out/probe.log" || true; }
answered() { [ "$(answers)" -gt "$1" ]; }
control_word() {
  local before
  before=$(answers)
  kill -USR1 "$runner"
  until_true answered "$before" || true
  sed -n 's/^control word //p' "$out/probe.log" | tail -1
}
check_eventually "control word of the running program" 1372 control_word
check "top-level windows of the program" 1 "$(xdotool search --onlyvisible --pid "$app" | wc -l)"
check "windows the window manager manages" 1 \
  "$(xprop -root _NET_CLIENT_LIST | sed 's/.*#//' | tr ',' '\n' | grep -c 0x)"
# MainFormOnTaskBar: the main window itself is an ordinary window for the taskbar.
check "window type" "_NET_WM_WINDOW_TYPE_NORMAL" \
  "$(xprop -id "$window" _NET_WM_WINDOW_TYPE | sed 's/.*= //')"
check "kept off the taskbar" 0 "$(xprop -id "$window" _NET_WM_STATE | grep -c SKIP_TASKBAR || true)"
check "icon sizes" "16x16 24x24 32x32 48x48 256x256" \
  "$(xprop -id "$window" -notype -len 1000000 _NET_WM_ICON | sed -n 's/.*Icon (\([0-9]*\) x \([0-9]*\)).*/\1x\2/p' | xargs)"

click() { xdotool mousemove --window "$window" "$1" "$2" click 1; }
memo_text() {
  click 180 120
  xdotool key ctrl+a ctrl+c
  xclip -o -selection clipboard 2>/dev/null | tr '\n' ' ' | sed 's/ $//'
}
check_eventually "text box at start" "Memo1" memo_text
click 45 20
check_eventually "after Button1" "4 5 5 5 5" memo_text
import -window root "$out/e2e-window.png"
click 45 46
check_eventually "after Button2" "4 5" memo_text
click 180 120
xdotool key ctrl+End Return type "typed"
check_eventually "typed into the text box" "4 5 typed" memo_text
click 45 20
check_eventually "Button1 after typing" "4 5 5 5 5" memo_text
# By keyboard: from Button2, Tab goes round to Button1, and Enter clicks it.
click 45 46
check_eventually "Button2 clicked" "4 5" memo_text
click 45 46
xdotool key Tab Return
check_eventually "Tab to Button1 and Enter" "4 5 5 5 5" memo_text
# Undo in the text box never shows a list the program did not show.
xdotool key ctrl+z
check_eventually "Ctrl+Z after a click" "4 5 5 5 5" memo_text

xdotool windowactivate --sync "$window" key alt+F4
status=0
timeout 10 tail --pid="$runner" -f /dev/null || { echo "FAILED: still running after close"; kill "$app"; }
wait "$runner" || status=$?
check "exit code after closing" 0 "$status"

# At 125 % (Xft.dpi 120) the text box keeps its border on all four sides.
echo "Xft.dpi: 120" | xrdb -merge
"$program" >"$out/program-120dpi.log" 2>&1 &
scaled=$!
trap 'kill "$app" "$runner" "$scaled" 2>/dev/null || true' EXIT
for _ in $(seq 4); do until_true find_window && break; done
pixels() {  # pixels X Y W H: the colours of a strip of the window, one a line
  convert "$out/e2e-120dpi.png" -crop "$3x$4+$1+$2" +repage -depth 8 txt:- |
    sed -n 's/.*#\([0-9A-F]\{6\}\).*/\1/p'
}
border_sides() {
  import -window "$window" "$out/e2e-120dpi.png" 2>/dev/null || return
  info=$(xwininfo -id "$window")
  local w h row column face
  w=$(field Width) h=$(field Height)
  row=$(pixels 0 $((h / 2)) "$w" 1) column=$(pixels $((w * 3 / 4)) 0 1 "$h")
  face=$(echo "$row" | head -1)
  # Left: the first pixel past the button face; right, top, bottom: the last and first
  # ones. A side is there when its pixel is neither the base nor the face.
  echo "$(echo "$row" | grep -v -m1 "$face") $(echo "$row" | tail -1) $(echo "$column" | head -1) $(echo "$column" | tail -1)" |
    awk -v face="$face" '{ n = 0; for (i = 1; i <= 4; i++) if ($i != "FFFFFF" && $i != face) n++
                           print n " of 4 sides" }'
}
check_eventually "text box border at 120 dpi" "4 of 4 sides" border_sides
kill "$scaled" 2>/dev/null || true
echo "screenshot: $out/e2e-window.png"
echo "$failures e2e check(s) failed"
[ "$failures" -eq 0 ]
