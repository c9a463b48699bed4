#!/usr/bin/env bash
# Installs the build into a scratch prefix and validates what a desktop
# finds there. Usage: check-install.sh BUILD_DIR
set -euo pipefail
build=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null

id=org.roundingprobes.RoundingProbes
failures=0
expect_file() {
  if [ -f "$prefix/$1" ]; then echo "ok: $1"; else echo "FAILED: $1 not installed"; failures=$((failures + 1)); fi
}
expect_file bin/rounding-probes
expect_file share/applications/$id.desktop
expect_file share/metainfo/$id.metainfo.xml
for size in 16 24 32 48 256; do
  icon=share/icons/hicolor/${size}x${size}/apps/rounding-probes.png
  expect_file "$icon"
  actual=$(file -b "$prefix/$icon" | grep -o '[0-9]* x [0-9]*' | tr -d ' ')
  [ "$actual" == "${size}x${size}" ] || { echo "FAILED: $icon is $actual"; failures=$((failures + 1)); }
done
desktop-file-validate "$prefix/share/applications/$id.desktop" && echo "ok: desktop entry valid"
appstreamcli validate --no-net "$prefix/share/metainfo/$id.metainfo.xml"
grep -q '<release version="1.0.0.0"' "$prefix/share/metainfo/$id.metainfo.xml" && echo "ok: metainfo version"

# Everything installed is in a named component, the library's (x87) or the
# program's, so that each can be installed alone.
unnamed=$(mktemp -d)
cmake --install "$build" --component Unspecified --prefix "$unnamed" >/dev/null
files=$(find "$unnamed" ! -type d)
rm -rf "$unnamed"
if [ -z "$files" ]; then echo "ok: every installed file is in a component"; else
  echo "FAILED: installed in no component: $files"; failures=$((failures + 1)); fi
echo "$failures install check(s) failed"
[ "$failures" -eq 0 ]
