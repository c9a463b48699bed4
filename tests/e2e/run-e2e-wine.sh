#!/usr/bin/env bash
# The Windows program under Wine in a real X session, driven with real X
# input: first as a window manager frames it, then with Wine drawing the
# frame as Windows does, where the window's outer rectangle can be measured.
# Runs in the caller's Wine session, or in one of its own.
# Usage: run-e2e-wine.sh PROGRAM.exe OUTPUT_DIR
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
if [ -z "${WINEPREFIX:-}" ] || [ -z "${DISPLAY:-}" ]; then
  exec "$here/wine-session.sh" "$0" "$@"
fi
program=$1
out=$2
mkdir -p "$out"
for tool in xdotool xclip xwininfo xprop import convert; do
  command -v "$tool" >/dev/null || { echo "e2e: '$tool' is missing; run scripts/test.sh to install it"; exit 1; }
done
read -r screen_w screen_h < <(xdpyinfo 2>/dev/null | sed -n 's/ *dimensions: *\([0-9]*\)x\([0-9]*\).*/\1 \2/p' || echo "1280 1024")

source "$here/checks.sh"

app=
window=
# The program ends with the test, on every way out.
trap 'kill "$app" 2>/dev/null || true' EXIT
find_window() {
  window=$(xdotool search --onlyvisible --name '^Form1$' 2>/dev/null | head -1 || true)
  [ -n "$window" ]
}
framed() { xprop -id "$window" _NET_FRAME_EXTENTS 2>/dev/null | grep -q '='; }
start() {  # start LOG: runs the program and waits for its window, managed
  wine "$program" >"$out/$1" 2>&1 &
  app=$!
  window=
  for _ in $(seq 4); do until_true find_window && break; done
  [ -n "$window" ] || { echo "FAILED: no window titled Form1"; exit 1; }
  until_true framed || true
}
close() {  # close WHAT: Alt+F4, then the exit code
  xdotool windowactivate --sync "$window" key alt+F4
  local status=0
  timeout 10 tail --pid="$app" -f /dev/null || { echo "FAILED: still running after close"; kill "$app"; }
  wait "$app" || status=$?
  check "$1: exit code after closing" 0 "$status"
}
field() { echo "$info" | sed -n "s/^ *$1: *//p"; }

# Clicks at client coordinates; x0/y0 is where the client area starts in the X window.
x0=0 y0=0
click() { xdotool mousemove --window "$window" $((x0 + $1)) $((y0 + $2)) click 1; }
copied() {  # the selection, as the clipboard has it, lines joined by spaces
  xdotool key ctrl+c
  xclip -o -selection clipboard 2>/dev/null | tr -d '\r' | tr '\n' ' ' | sed 's/ $//'
}
memo_text() { click 180 120; xdotool key ctrl+a; copied; }
keys() { xdotool key "$@"; }
# A region of the screen, WxH+X+Y, as a digest of its pixels: raw, so that
# equal pixels give equal digests.
pixels() { import -window root png:- | convert - -crop "$1" +repage -depth 8 rgb:- | md5sum; }
shows() { [ "$(pixels "$1")" == "$2" ]; }
# redrawn REGION BEFORE: waits (ten seconds at the most) until REGION shows
# other pixels than BEFORE, and the same in two looks in a row: the program
# has drawn what an input asked of it.
redrawn() {
  local last=$2 now deadline=$((SECONDS + 10))
  while [ "$SECONDS" -lt "$deadline" ]; do
    now=$(pixels "$1")
    [ "$now" != "$2" ] && [ "$now" == "$last" ] && return 0
    last=$now
    sleep 0.1
  done
  return 1
}

echo "== framed by the window manager"
start program.log
info=$(xwininfo -id "$window")
check "client width" 284 "$(field Width)"
check "client height" 152 "$(field Height)"
client_x=$(field 'Absolute upper-left X') client_y=$(field 'Absolute upper-left Y')
check "top-level windows of the program" 1 "$(xdotool search --onlyvisible --name '^Form1$' | wc -l)"
check "window type" "_NET_WM_WINDOW_TYPE_NORMAL" \
  "$(xprop -id "$window" _NET_WM_WINDOW_TYPE | sed 's/.*= //')"
check "on the taskbar" 0 "$(xprop -id "$window" _NET_WM_STATE | grep -c SKIP_TASKBAR || true)"
icons=$(xprop -id "$window" -notype -len 1000000 _NET_WM_ICON | sed -n 's/.*Icon (\([0-9]*\) x \([0-9]*\)).*/\1x\2/p' | sort -n | xargs)
check "window icon, large and small" "16x16 32x32" "$icons"

check_eventually "text box at start" "Memo1" memo_text
click 45 20
check_eventually "after Button1" "4 5 5 5 5" memo_text
import -window root "$out/e2e-wine-window.png"
click 45 46
check_eventually "after Button2" "4 5" memo_text
xdotool key ctrl+End type "typed"
keys Return
xdotool type "more"
check_eventually "Enter in the text box breaks the line" "4 5typed more" memo_text
click 45 20
check_eventually "Button1 after typing" "4 5 5 5 5" memo_text

# Tab order by keyboard alone. Tab into the text box selects its text, so
# copying shows what it holds; Space and Enter click the focused button.
click 45 46          # Button2 has the focus, the lines are "4 5"
check_eventually "Button2 clicked" "4 5" memo_text
click 45 46
keys shift+Tab       # back to the text box
check_eventually "Shift+Tab from Button2 reaches the text box" "4 5" copied
keys shift+Tab space # Button1
keys Tab
check_eventually "Tab from Button1 reaches the text box" "4 5 5 5 5" copied
keys Tab Return      # Button2, clicked by Enter
keys shift+Tab
check_eventually "Tab from the text box reaches Button2; Enter clicks it" "4 5" copied
keys Tab Tab space   # past Button2, round to Button1
keys Tab
check_eventually "Tab from Button2 goes round to Button1" "4 5 5 5 5" copied
check_eventually "Tab in the text box moved on, inserting nothing" "4 5 5 5 5" memo_text
keys ctrl+z
check_eventually "Ctrl+Z after a click shows no partial list" "4 5 5 5 5" memo_text

# Esc in the text box is no way out: the window stays, with what was typed.
# The key typed after it arrives once Esc has been handled.
click 180 120
xdotool key ctrl+End type "x"
keys Escape
xdotool type "y"
check_eventually "typed text kept after Esc" "4 5 5 5 5xy" memo_text
running() { kill -0 "$app" 2>/dev/null && find_window && echo yes || echo no; }
check "still open after Esc in the text box" yes "$(running)"

# Minimised and restored, the focused control keeps the focus: Space clicks
# Button2, reached from the text box by Tab without clicking it. On a busy
# machine keys can still be on their way when the window is minimised, so
# Button1's lines are awaited first (reading them leaves the focus in the
# text box) and then Button2 drawn with the focus; restoring can be refused
# while the minimise is under way, so it is asked again until the window is
# back, and Space waits until Button2 has the focus again.
viewable() { xwininfo -id "$window" 2>/dev/null | grep -q 'Map State: IsViewable'; }
button2="75x25+$((client_x + 8))+$((client_y + 34))"
click 45 20
check_eventually "Button1 before minimising" "4 5 5 5 5" memo_text
unfocused=$(pixels "$button2")
keys Tab
redrawn "$button2" "$unfocused" || true
focused=$(pixels "$button2")
xdotool windowminimize --sync "$window"
for _ in $(seq 3); do
  xdotool windowactivate --sync "$window" 2>/dev/null || true
  until_true viewable && break
done
until_true shows "$button2" "$focused" || true
keys space
check_eventually "Space after minimise and restore clicks the focused Button2" "4 5" memo_text

# Wider by 100 pixels: the text box follows the right edge, keeps its left.
xdotool windowsize "$window" 384 152
width() { info=$(xwininfo -id "$window"); field Width; }
check_eventually "client width after widening" 384 width
# The text box's edges along one row of the screen: where the button face gives way.
memo_edges() {
  import -window root "$out/e2e-wine-wide.png"
  local row face
  row=$(convert "$out/e2e-wine-wide.png" -crop "384x1+$client_x+$((client_y + 100))" \
    +repage -depth 8 txt:- | sed -n 's/^\([0-9]*\),0: .*#\([0-9A-F]\{6\}\).*/\1 \2/p')
  face=$(echo "$row" | awk 'NR == 2 { print $2 }')
  echo "$row" | awk -v face="$face" '$2 != face { if (first == "") first = $1; last = $1 } END { print first, last }'
}
check_eventually "text box spans 90 to the right edge" "90 383" memo_edges
click 360 120
xdotool key ctrl+End type "w"
check_eventually "the widened part is the text box" "4 5w" memo_text
close "framed"

echo "== with the frame Wine draws"
wine reg add 'HKCU\Software\Wine\X11 Driver' /v Decorated /d N /f >/dev/null 2>&1
start program-undecorated.log
info=$(xwininfo -id "$window")
frame_x=$(field 'Absolute upper-left X') frame_y=$(field 'Absolute upper-left Y')
frame_w=$(field Width) frame_h=$(field Height)
check "frame left edge, centred" $(((screen_w - frame_w) / 2)) "$frame_x"
check "frame top edge, centred" $(((screen_h - frame_h) / 2)) "$frame_y"
# Border and caption around the 284 x 152 client area; the same place for
# the client area as under the window manager's frame.
border=$(((frame_w - 284) / 2))
caption=$((frame_h - 152 - border))
check "client area where it was under the window manager" "$client_x $client_y" \
  "$((frame_x + border)) $((frame_y + caption))"
x0=$border y0=$caption
click 45 20
import -window root "$out/e2e-wine-undecorated.png"
check "after Button1" "4 5 5 5 5" "$(memo_text)"
close "undecorated"
wine reg delete 'HKCU\Software\Wine\X11 Driver' /v Decorated /f >/dev/null 2>&1 || true

# The height the text box's two lines "4" and "5" take on the screen, from the
# top of the 4 to the foot of the 5, with the focus on a button (no caret).
text_height() {  # text_height SCALE_PERCENT SHOT
  local s=$1 x y w h
  x=$((client_x + 92 * s / 100)) y=$((client_y + 3 * s / 100))
  w=$((190 * s / 100)) h=$((146 * s / 100))
  local before
  before=$(pixels "${w}x${h}+$x+$y")
  click $((45 * s / 100)) $((46 * s / 100))
  redrawn "${w}x${h}+$x+$y" "$before" || true
  import -window root "$out/$2"
  convert "$out/$2" -crop "${w}x${h}+$x+$y" +repage -fuzz 10% -trim -format '%h' info:
}

echo "== at 144 pixels per inch"
x0=0 y0=0
start program-normal.log
info=$(xwininfo -id "$window")
client_x=$(field 'Absolute upper-left X') client_y=$(field 'Absolute upper-left Y')
normal_height=$(text_height 100 e2e-wine-96dpi.png)
close "at 96 dpi"
wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d 144 /f >/dev/null 2>&1
start program-144dpi.log
info=$(xwininfo -id "$window")
check "client width at 144 dpi" 426 "$(field Width)"
check "client height at 144 dpi" 228 "$(field Height)"
client_x=$(field 'Absolute upper-left X') client_y=$(field 'Absolute upper-left Y')
click $((45 * 3 / 2)) $((20 * 3 / 2))
memo_scaled() { click 270 180; xdotool key ctrl+a; copied; }
check_eventually "Button1 where the scaled layout has it" "4 5 5 5 5" memo_scaled
scaled_height=$(text_height 150 e2e-wine-144dpi.png)
check "text box lines drawn half as large again (${normal_height} px at 96 dpi, ${scaled_height} at 144)" yes \
  "$(awk -v a="$normal_height" -v b="$scaled_height" 'BEGIN { r = b / a; print (r > 1.35 && r < 1.65) ? "yes" : "no" }')"
close "at 144 dpi"
wine reg delete 'HKCU\Control Panel\Desktop' /v LogPixels /f >/dev/null 2>&1 || true

echo "screenshots: $out/e2e-wine-window.png $out/e2e-wine-wide.png $out/e2e-wine-undecorated.png $out/e2e-wine-144dpi.png"
echo "$failures e2e check(s) failed"
[ "$failures" -eq 0 ]
