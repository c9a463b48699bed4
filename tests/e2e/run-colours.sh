#!/usr/bin/env bash
# The real program under a colour scheme whose window, button and text-box
# colours all differ (a dark window with a light text box), as the toolkit
# reads it from a KDE colour file: each control's text must stand out from
# its own ground. Checked on a screenshot of the window after Button1.
# Usage: run-colours.sh PROGRAM OUTPUT_DIR
set -euo pipefail
program=$1
out=$2
mkdir -p "$out"
here=$(cd "$(dirname "$0")" && pwd)
[ -n "${X_SESSION:-}" ] || exec "$here/x-session.sh" "$0" "$@"
source "$here/checks.sh"

config=$(mktemp -d)
trap 'kill "$app" 2>/dev/null || true; rm -rf "$config"' EXIT
cat >"$config/kdeglobals" <<'SCHEME'
[Colors:Window]
BackgroundNormal=32,32,32
ForegroundNormal=240,240,240

[Colors:Button]
BackgroundNormal=48,80,144
ForegroundNormal=255,255,0

[Colors:View]
BackgroundNormal=255,255,255
ForegroundNormal=16,16,16
SCHEME
XDG_CURRENT_DESKTOP=KDE KDE_SESSION_VERSION=5 XDG_CONFIG_HOME=$config \
  LSAN_OPTIONS="suppressions=$here/lsan-toolkit.supp" "$program" >"$out/colours.log" 2>&1 &
app=$!
window=
find_window() {
  window=$(xdotool search --onlyvisible --name '^Form1$' 2>/dev/null | head -1 || true)
  [ -n "$window" ]
}
until_true find_window || { echo "FAILED: no window titled Form1"; exit 1; }
shot=$out/colours.png
# pixels X Y W H TEST: how many pixels of the area satisfy TEST on r, g, b.
pixels() {
  convert "$shot" -crop "$3x$4+$1+$2" +repage -depth 8 txt:- |
    sed -n 's/^[0-9]*,[0-9]*: *(\([0-9.]*\),\([0-9.]*\),\([0-9.]*\).*/\1 \2 \3/p' |
    awk "{ r = \$1; g = \$2; b = \$3 } $5 { n++ } END { print n + 0 }"
}
more_than() { [ "$2" -gt "$1" ] && echo yes || echo "no ($2)"; }

xdotool mousemove --window "$window" 45 20 click 1
# The screenshot once Button1's lines are painted: on a loaded machine a
# fixed wait can come before the repaint. Checked below either way.
lines_painted() {
  import -window "$window" "$shot" &&
    [ "$(pixels 100 4 60 140 'r < 64 && g < 64 && b < 64')" -gt 40 ]
}
until_true lines_painted || true
# The text box: the scheme's own text colour on its white, not the window's light text.
check "text box drawn in the text-box text colour" yes \
  "$(more_than 40 "$(pixels 100 4 60 140 'r < 64 && g < 64 && b < 64')")"
check "text box ground is the text-box colour" yes \
  "$(more_than 2000 "$(pixels 100 4 60 140 'r > 250 && g > 250 && b > 250')")"
# The buttons: yellow captions on blue.
check "button captions in the button text colour" yes \
  "$(more_than 10 "$(pixels 8 8 75 25 'r > 200 && g > 200 && b < 80')")"
check "button face in the button colour" yes \
  "$(more_than 200 "$(pixels 8 8 75 25 'b > 110 && r < 90')")"
# The form itself: the window colour, dark.
check "form ground in the window colour" yes \
  "$(more_than 100 "$(pixels 2 70 80 70 'r < 40 && g < 40 && b < 40')")"
echo "screenshot: $shot"
echo "$failures colour check(s) failed"
[ "$failures" -eq 0 ]
