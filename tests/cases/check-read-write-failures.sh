#!/usr/bin/env bash
# Input or output that cannot be read or written is no verdict: exit 2, for
# a directory given as a table, a closed standard input and a full disk.
# Usage: check-read-write-failures.sh NUMERIC_CASES DIRECTORY TABLE
run=$1 directory=$2 table=$3
"$run" "$directory"; [ $? -eq 2 ] || exit 1
"$run" <&-; [ $? -eq 2 ] || exit 1
"$run" "$table" >/dev/full; [ $? -eq 2 ] || exit 1
echo "read and write failures exit 2"
