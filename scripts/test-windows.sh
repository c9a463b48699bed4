#!/usr/bin/env bash
# Builds the 32-bit Windows program and its tests with mingw-w64 and runs
# them under Wine, in a private X session: the numeric core, the probes, the
# layer and the main window, the end-to-end test and the check of the
# program's PE resources. Called by test.sh; the packages are installed there.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --preset windows-i686
cmake --build --preset windows-i686 -j "$(nproc)"
tests/e2e/wine-session.sh scripts/run-suite.sh windows-i686 ctest --preset windows-i686 -j "$(nproc)"
