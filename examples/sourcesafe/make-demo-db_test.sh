#!/usr/bin/env bash
# Runs make-demo-db.sh in a temporary machine folder and checks what it made.
#   make-demo-db_test.sh TAMSIK_SS_BINARY
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
repo=$(cd "$here/../.." && pwd)
export TAMSIK_SS=$1
scratch=$(mktemp -d "${TMPDIR:-/tmp}/tamsik-demo-test.XXXXXX")
trap 'chmod -R u+w "$scratch"; rm -rf "$scratch"' EXIT
export TAMSIK_MACHINE=$scratch/machine
# A variable naming another user changes nothing: automatic login trusts the account only.
export TAMSIK_USER=Admin
me=$(id -un)
export TAMSIK_DEMO_KDF_ITERATIONS=1000
unset SSDIR

fail() { echo "FAIL: $*" >&2; exit 1; }

bash "$here/make-demo-db.sh" "$scratch/demo" > "$scratch/out.txt"
work=$scratch/demo/work
[[ -f $scratch/demo/vss/srcsafe.ini ]] || fail "no srcsafe.ini"
if [[ -d $repo/examples/vb6 ]]; then
    [[ ! -w $work/DemoApp/frmMain.frm || $(id -u) == 0 ]] || fail "frmMain.frm is writable"
    [[ $(stat -c %A "$work/DemoApp/frmMain.frm") == -r--r--r-- ]] || fail "frmMain.frm is not read-only"
    grep -q 'SCC_Project_Name = "$/Demo/DemoApp", BAAAAAAA' "$work/DemoApp/mssccprj.scc" || fail "binding file"
    grep -q '^\[DemoApp.vbp\]' "$work/DemoApp/mssccprj.scc" || fail "binding section"
    # The machine's user logs in without a password, through the default database (registry).
    "$TAMSIK_SS" checkout '$/Demo/DemoApp/frmMain.frm' -c "demo" > /dev/null
    [[ $(stat -c %A "$work/DemoApp/frmMain.frm") == -rw-r--r-- ]] || fail "checked-out file is not writable"
    "$TAMSIK_SS" status | grep -q "frmMain.frm  checked out by $me " || fail "status"
fi
# A second run into the same folder is refused.
if bash "$here/make-demo-db.sh" "$scratch/demo" 2> /dev/null > /dev/null; then fail "second run accepted"; fi
echo "make-demo-db.sh: OK"
