#!/bin/sh
# Runs tables on an executor under an emulator and prints the summary: a
# report, no gate. Fails only when the run does not reach its report (the
# executor died, say of SIGILL, or took longer than its bound).
# usage: run-executor.sh NUMERIC_CASES LABEL "COMMAND" [OPTION...] TABLE...
numeric_cases=$1 label=$2 command=$3
shift 3
"$numeric_cases" --executor "$command" --label "$label" --summary --quiet "$@"
status=$?
[ "$status" -le 1 ] || { echo "$label: no report (exit $status)"; exit 1; }
