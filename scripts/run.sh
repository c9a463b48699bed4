#!/usr/bin/env bash
# Builds the program and opens its window. Needs a display: on a machine
# without one, install Xvfb (apt-get install xvfb xauth) and run
#   xvfb-run -a scripts/run.sh
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/packages.sh
scripts/ensure-packages.sh "${BUILD_PACKAGES[@]}"

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "run.sh: no display; install xvfb and xauth, then run: xvfb-run -a scripts/run.sh" >&2
  exit 1
fi
cmake --preset default
cmake --build --preset default -j "$(nproc)" --target rounding-probes
exec build/default/rounding-probes
