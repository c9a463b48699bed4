#!/usr/bin/env bash
# Builds the program and opens its window. Needs a display: on a machine
# without one, install Xvfb (apt-get install xvfb xauth) and run
#   xvfb-run -a scripts/run.sh
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/packages.sh
scripts/ensure-packages.sh "${BUILD_PACKAGES[@]}"

cmake --preset default
cmake --build --preset default -j "$(nproc)" --target rounding-probes
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "run.sh: built, but there is no display to open the window on;" \
    "install xvfb and xauth, then run: xvfb-run -a scripts/run.sh" >&2
  exit 1
fi
exec build/default/rounding-probes
