#!/bin/bash
# The README's whole-unit example, exactly as the README writes it: built
# against the library, run, and its output checked against the line the
# example says it prints.
#   check-unit-example.sh README.md CC CXX INCLUDE-DIR LIBRARY WORK-DIR
set -euo pipefail
readme=$1 cc=$2 cxx=$3 include=$4 library=$5 work=$6
mkdir -p "$work"
awk '/^### The whole unit/ { section = 1 } section && /^```c$/ { on = 1; next }
     on && /^```$/ { exit } on { print }' "$readme" > "$work/unit-example.c"
[[ -s $work/unit-example.c ]] || { echo "no C example under '### The whole unit' in $readme" >&2; exit 1; }
expected=$(sed -n 's|^ */\* prints: \(.*\) \*/$|\1|p' "$work/unit-example.c")
[[ -n $expected ]] || { echo "the example says nothing it prints (/* prints: ... */)" >&2; exit 1; }
"$cc" -std=c99 -Wall -Wextra -Wpedantic -Werror -I"$include" -c "$work/unit-example.c" \
  -o "$work/unit-example.o"
# The static library is C++ inside: the C++ driver links its runtime.
"$cxx" "$work/unit-example.o" "$library" -o "$work/unit-example"
got=$("$work/unit-example")
if [[ $got != "$expected" ]]; then
  echo "the example prints '$got', the README says '$expected'" >&2
  exit 1
fi
echo "$got"
