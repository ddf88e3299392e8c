#!/usr/bin/env bash
# set-ini-value.sh on files as the program and people leave them: the result must be the file
# expected byte for byte, and running it again must change nothing.
# Usage: set_ini_value_test.sh [path of set-ini-value.sh]
set -uo pipefail
script=${1:-"$(dirname "$0")/../../scripts/set-ini-value.sh"}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

# check NAME BEFORE EXPECTED [section key value]: BEFORE "-" = no file; printf escapes allowed.
check() {
  local name=$1 before=$2 expected=$3 section=${4:-Config} key=${5:-WebServiceRoot} value=${6:-http://127.0.0.1:9000/root/}
  local file="$work/$name.ini"
  [ "$before" = - ] || printf "$before" >"$file"
  for run in 1 2; do
    if ! bash "$script" "$file" "$section" "$key" "$value"; then
      echo "FAIL $name: exit status $? on run $run"
      failures=$((failures + 1))
      return
    fi
    if ! cmp -s "$file" <(printf "$expected"); then
      echo "FAIL $name (run $run): got $(od -c "$file" | head -20)"
      failures=$((failures + 1))
      return
    fi
  done
}

check crlf-in-place \
  '[Config]\r\nlang=1\r\nWebServiceRoot=http://127.0.0.1:8765/root/\r\nModel=402\r\n[UI]\r\npage2H=200\r\n' \
  '[Config]\r\nlang=1\r\nWebServiceRoot=http://127.0.0.1:9000/root/\r\nModel=402\r\n[UI]\r\npage2H=200\r\n'
check crlf-missing-key \
  '[Config]\r\nlang=1\r\n\r\n[UI]\r\npage2H=200\r\n' \
  '[Config]\r\nlang=1\r\n\r\nWebServiceRoot=http://127.0.0.1:9000/root/\r\n[UI]\r\npage2H=200\r\n'
check appended-copies-fold-into-one \
  '[Config]\r\nlang=1\r\nWebServiceRoot=http://a/\r\n[UI]\r\nx=1\r\n[Config]\nWebServiceRoot=http://b/\n[Config]\nwebserviceroot = http://c/\n' \
  '[Config]\r\nlang=1\r\nWebServiceRoot=http://127.0.0.1:9000/root/\r\n[UI]\r\nx=1\r\n[Config]\n[Config]\n'
check names-without-case-or-blanks \
  '[ config ]\nWEBSERVICEROOT =old\nWebServiceRootX=keep\n' \
  '[ config ]\nWebServiceRoot=http://127.0.0.1:9000/root/\nWebServiceRootX=keep\n'
check other-sections-untouched \
  '[UI]\r\nWebServiceRoot=ui\r\n' \
  '[UI]\r\nWebServiceRoot=ui\r\n[Config]\r\nWebServiceRoot=http://127.0.0.1:9000/root/\r\n'
check no-file - '[Config]\r\nWebServiceRoot=http://127.0.0.1:9000/root/\r\n'
check lf-file-stays-lf '[Config]\nlang=2\n' '[Config]\nlang=2\nSerialPorts=/dev/pts/7\n' Config SerialPorts /dev/pts/7

if bash "$script" "$work/x.ini" Config 2>/dev/null; then
  echo "FAIL too few arguments were taken"
  failures=$((failures + 1))
fi

[ "$failures" -eq 0 ] && echo "all cases pass"
exit "$failures"
