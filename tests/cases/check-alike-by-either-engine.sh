#!/usr/bin/env bash
# The generator gives the same bytes whichever engine computes the results
# (its header line names the engine, and is left out).
# Usage: check-alike-by-either-engine.sh NUMERIC_CASES_GENERATE ARGS...
generate=$1
shift
cmp <("$generate" --engine hardware "$@" | tail -n +2) <("$generate" --engine model "$@" | tail -n +2)
