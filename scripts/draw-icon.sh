#!/usr/bin/env bash
# Draws the window and desktop icon (a 5 over a ruled line) at the five sizes
# the program ships, packs them into an icon file, and writes that file into
# the main window's stored layout as its Icon.Data. Run by hand after
# changing the picture; the results are committed.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root/resources/icon"
convert=/usr/bin/convert

"$convert" -size 256x256 xc:none \
  -fill '#1f3b57' -draw 'roundrectangle 8,8 247,247 40,40' \
  -stroke '#3f6f96' -strokewidth 6 -draw 'line 40,176 216,176' \
  -stroke none -fill '#f2f5f8' -font DejaVu-Sans-Bold -pointsize 190 \
  -gravity center -annotate +0-6 '5' \
  -fill '#f2b134' -draw 'rectangle 40,196 216,214' \
  -depth 8 -strip PNG32:rounding-probes-256.png
# 8 bits per channel, RGBA: what the icon directory's 32 bits per pixel say.
for size in 16 24 32 48; do
  "$convert" rounding-probes-256.png -resize ${size}x${size} -depth 8 -strip \
    PNG32:rounding-probes-$size.png
done
# The small sizes become 32-bit bitmaps, 256 stays PNG.
"$convert" rounding-probes-16.png rounding-probes-24.png rounding-probes-32.png \
  rounding-probes-48.png rounding-probes-256.png rounding-probes.ico

# Replace the hex lines between "Icon.Data = {" and the closing "}".
layout="$root/ui/Unit1.form"
hex=$(od -An -tx1 -v rounding-probes.ico | tr -d ' \n' | tr 'a-f' 'A-F' | fold -w 64 | sed 's/^/    /')
awk -v hex="$hex" '
  /Icon\.Data = \{/ { print "  Icon.Data = {"; print hex; skipping = 1; next }
  skipping && /\}/ { print "  }"; skipping = 0; next }
  !skipping { print }
' "$layout" > "$layout.new"
mv "$layout.new" "$layout"
