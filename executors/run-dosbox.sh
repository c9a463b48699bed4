#!/bin/sh
# Runs the DOS executor under DOSBox, headless: the job from standard input
# and the results to standard output, through files on a mounted directory.
# A fixed number of cycles, so that a run takes as long each time, and a time
# bound (DOSBOX_SECONDS, 300 by default) so that a stuck one ends.
# usage: run-dosbox.sh X87EXEC.COM < job > results
set -eu
executor=$1
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
cat > "$dir/JOB.BIN"
cp "$executor" "$dir/X87EXEC.COM"
cat > "$dir/dosbox.conf" <<CONF
[sdl]
fullscreen=false
[cpu]
core=normal
cputype=auto
cycles=fixed 200000
[mixer]
nosound=true
[speaker]
pcspeaker=false
[midi]
mpu401=none
[autoexec]
mount c "$dir"
c:
X87EXEC.COM > LOG.TXT
exit
CONF
SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy HOME="$dir" \
  timeout "${DOSBOX_SECONDS:-300}" dosbox -conf "$dir/dosbox.conf" -noconsole > "$dir/dosbox.log" 2>&1 ||
  { echo "run-dosbox.sh: DOSBox failed or took longer than ${DOSBOX_SECONDS:-300} s" >&2; exit 1; }
if [ ! -s "$dir/RESULTS.BIN" ]; then
  echo "run-dosbox.sh: the executor wrote no results:" >&2
  cat "$dir/LOG.TXT" >&2 2>/dev/null || true
  exit 1
fi
cat "$dir/RESULTS.BIN"
