#!/usr/bin/env bash
# Runs COMMAND in a private X session (x-session.sh) with a new Wine prefix,
# removed with the session afterwards. The Windows tests and the
# Windows program run in it. Usage: wine-session.sh COMMAND [ARG...]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
[ -n "${X_SESSION:-}" ] || exec "$here/x-session.sh" "$0" "$@"
for tool in wine wineboot wineserver; do
  command -v "$tool" >/dev/null || { echo "wine-session: '$tool' is missing; run scripts/test.sh to install it" >&2; exit 1; }
done
session=$X_SESSION
trap 'wineserver -k 2>/dev/null || true' EXIT

export WINEPREFIX=$session/prefix WINEARCH=win32 WINEDEBUG=-all
# No add-on installers (.NET, HTML engine) are asked for.
export WINEDLLOVERRIDES="mscoree,mshtml="
wineboot -i >"$session/wineboot.log" 2>&1
wineserver -w
# One server for the whole session rather than one per program; the helper
# processes Wine starts with its first program stay with it, so they start
# here, apart from the output of the programs that follow.
wineserver -p
# Where the layout asks for Courier New, which Wine lacks, the metric-compatible
# face answers, as fontconfig has it answer on Linux.
wine reg add 'HKCU\Software\Wine\Fonts\Replacements' /v 'Courier New' /d 'Liberation Mono' /f \
  >"$session/reg.log" 2>&1 </dev/null
"$@"
