#!/usr/bin/env bash
# With no display at all: one clear line and exit code 1, not the toolkit's abort.
# Usage: check-no-display.sh PROGRAM
output=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$1" 2>&1); status=$?
echo "$output"
[ "$status" -eq 1 ] && [ "$(echo "$output" | wc -l)" -eq 1 ] && echo "exit 1 after one line"
