# Sourced by the end-to-end tests: checks that count their failures, and
# waiting for a state instead of sleeping a fixed time.
failures=0
check() {  # check WHAT EXPECTED ACTUAL
  if [ "$2" == "$3" ]; then
    echo "ok: $1"
  else
    echo "FAILED: $1: expected '$2', got '$3'"
    failures=$((failures + 1))
  fi
}
# check_eventually WHAT EXPECTED COMMAND...: runs COMMAND until it prints
# EXPECTED, for five seconds at the most, then checks its last answer.
check_eventually() {
  local what=$1 expected=$2 actual=
  shift 2
  for _ in $(seq 50); do
    actual=$("$@")
    [ "$actual" == "$expected" ] && break
    sleep 0.1
  done
  check "$what" "$expected" "$actual"
}
# until_true COMMAND...: waits (five seconds at the most) until COMMAND succeeds.
until_true() {
  for _ in $(seq 50); do "$@" && return 0; sleep 0.1; done
  return 1
}
