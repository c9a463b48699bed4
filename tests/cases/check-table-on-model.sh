#!/usr/bin/env bash
# A table the generator writes from the hardware, read back by the runner
# on the model: it must pass whole, every field it holds enough to run its
# cases again.
# Usage: check-table-on-model.sh NUMERIC_CASES_GENERATE NUMERIC_CASES ARGS...
set -euo pipefail
generate=$1
run=$2
shift 2
"$generate" --engine hardware "$@" | "$run" --engine model --quiet -
