#!/usr/bin/env bash
# irsim's help and irsimctl against a running simulator, as the README shows them.
# Usage: sim_control_test.sh IRSIM IRSIMCTL
set -uo pipefail
sim=$1
ctl=$2
work=$(mktemp -d)
pid=
trap '[ -n "$pid" ] && kill "$pid" 2>/dev/null; rm -rf "$work"' EXIT
failures=0
fail() {
  echo "FAIL $*"
  failures=$((failures + 1))
}

# expect NAME STATUS TEXT COMMAND...: the exit status and the start of stdout.
expect() {
  local name=$1 status=$2 text=$3
  shift 3
  local out
  out=$("$@" 2>"$work/err")
  local got=$?
  [ "$got" = "$status" ] || fail "$name: status $got (expected $status): $out $(cat "$work/err")"
  [[ $out == "$text"* ]] || fail "$name: output '$out' does not start with '$text'"
}

expect help 0 "usage: irsim" "$sim" --help
expect unknown-option 2 "" "$sim" --bogus
expect ctl-help 0 "usage: irsimctl" "$ctl" --help
expect ctl-no-line 2 "" "$ctl" "$work/ctl"

"$sim" --kind 100 --model 0402 --port-file "$work/port" --memory "$work/mem" --control "$work/ctl" >/dev/null &
pid=$!
for _ in $(seq 100); do [ -s "$work/port" ] && [ -S "$work/ctl" ] && break; sleep 0.05; done
expect status 0 "ok kind=100 plugged=1 learning=0" "$ctl" "$work/ctl" status
expect model-id 0 "ok 0204FDFB" "$ctl" "$work/ctl" peek 12 4
expect not-learning 1 "error not learning" "$ctl" "$work/ctl" learn 38000 9000 4500 560 560
expect no-simulator 2 "" "$ctl" "$work/none" status
expect quit 0 "ok" "$ctl" "$work/ctl" quit
wait "$pid" || fail "irsim ended with status $?"
pid=

[ "$failures" -eq 0 ] && echo "all cases pass"
exit "$failures"
