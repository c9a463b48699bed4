#!/usr/bin/env bash
# The unit's time an instruction on streams of x87 code (bench/NativeStreams.h:
# 16 instructions of compiled code, the same with the stack full so that its
# pushes overflow, register moves, the fsave round trip), side by side in one
# run with this machine's x87 and with qemu-user's x87 (qemu-i386 on an i686
# build of the same code, qemu-x86_64 on the host's), each column where its
# emulator and compiler are installed; the unit two ways, "unit" through
# x87_execute and "decoded" through x87_run of each instruction decoded
# beforehand by x87_decode, as an emulator that decodes at translation time
# runs it; the fastest of RUNS runs each, in ns an instruction, and the
# unit's ratios to qemu. Last, the floor under the register moves: a call
# that does no more than read and write TOP in a state in memory. The unit's results are checked
# against this x87's before it is timed. With BASELINE_PREFIX, an installed
# older library (cmake --install BUILD --prefix DIR), the same benchmark built
# against it adds its column.
# Usage: bench/unit-stream.sh [BASELINE_PREFIX] [RUNS]
set -euo pipefail
cd "$(dirname "$0")/.."
baseline=${1:-}
runs=${2:-3}
build=build/default
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
columns="x87"
if command -v qemu-i386 >/dev/null && command -v i686-linux-gnu-g++ >/dev/null; then
  # Static: qemu-i386 then needs no i686 libraries; SSE for the program's own
  # arithmetic, so that the x87 stack is the streams' alone.
  i686-linux-gnu-g++ -std=c++20 -O2 -static -msse2 -mfpmath=sse bench/X87Streams.cpp \
    -o "$work/x87-streams-i686"
  columns="$columns qemu-i386"
fi
command -v qemu-x86_64 >/dev/null && columns="$columns qemu-x86_64"
columns="$columns unit decoded"
if [ -n "$baseline" ]; then
  library=$(find "$baseline" -name libx87.a | head -1)
  [ -n "$library" ] || { echo "unit-stream.sh: no libx87.a under $baseline" >&2; exit 2; }
  g++ -std=c++20 -O2 -DNDEBUG -I"$baseline/include" bench/UnitStreams.cpp "$library" \
    -o "$work/unit-streams-baseline"
  columns="$columns baseline"
fi
for _ in $(seq "$runs"); do
  "$build/bench/unit-streams"
  if [ -n "$baseline" ]; then "$work/unit-streams-baseline" | sed -n 's/^unit /baseline /p'; fi
  case " $columns " in *" qemu-i386 "*) qemu-i386 "$work/x87-streams-i686" | sed 's/^x87 /qemu-i386 /' ;; esac
  case " $columns " in *" qemu-x86_64 "*) qemu-x86_64 "$build/bench/x87-streams" | sed 's/^x87 /qemu-x86_64 /' ;; esac
done >"$work/runs"
awk -v columns="$columns" '
  { key = $1 " " $2; if (!(key in best) || $3 < best[key]) best[key] = $3 }
  END {
    n = split(columns, column, " ")
    printf "%-12s", "ns/insn"
    for (c = 1; c <= n; ++c) printf " %11s", column[c]
    for (u = 1; u <= n; ++u) if (column[u] == "unit" || column[u] == "decoded")
      for (c = 1; c <= n; ++c) if (column[c] ~ /^qemu/) printf " %18s", column[u] "/" column[c]
    for (c = 1; c <= n; ++c) if (column[c] == "baseline") printf " %16s", "baseline/unit"
    printf " %9s\n", "unit/x87"
    split("stream overflowing moves fsave", stream, " ")
    for (s = 1; s <= 4; ++s) {
      printf "%-12s", stream[s]
      for (c = 1; c <= n; ++c) printf " %11.3f", best[column[c] " " stream[s]] / 1000
      unit = best["unit " stream[s]]
      for (u = 1; u <= n; ++u) if (column[u] == "unit" || column[u] == "decoded")
        for (c = 1; c <= n; ++c)
          if (column[c] ~ /^qemu/)
            printf " %18.2f", best[column[u] " " stream[s]] / best[column[c] " " stream[s]]
      for (c = 1; c <= n; ++c)
        if (column[c] == "baseline") printf " %16.2f", best["baseline " stream[s]] / unit
      printf " %9.2f\n", unit / best["x87 " stream[s]]
    }
    printf "floor: %.3f ns a call that reads and writes TOP in a state in memory, the least a move costs", best["floor moves"] / 1000
    for (c = 1; c <= n; ++c)
      if (column[c] ~ /^qemu/) printf "; %.2fx %s'"'"'s moves", best["floor moves"] / best[column[c] " moves"], column[c]
    printf "\n"
  }' "$work/runs"
