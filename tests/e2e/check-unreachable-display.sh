#!/usr/bin/env bash
# A display that is named but cannot be reached: one line with the toolkit's
# reason and exit code 1, for X11, Wayland and a platform forced to xcb.
# Usage: check-unreachable-display.sh PROGRAM
n=99; while [ -e "/tmp/.X11-unix/X$n" ]; do n=$((n + 1)); done
for setting in "DISPLAY=:$n" "WAYLAND_DISPLAY=/nonexistent/wayland-0" "QT_QPA_PLATFORM=xcb"; do
  output=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$setting" "$1" 2>&1); status=$?
  echo "$setting: $output"
  [ "$status" -eq 1 ] && [ "$(echo "$output" | wc -l)" -eq 1 ] || exit 1
  case $output in "rounding-probes: cannot open a window: "?*) ;; *) exit 1 ;; esac
done
echo "exit 1 after one line each"
