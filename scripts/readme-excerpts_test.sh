#!/usr/bin/env bash
# The README's excerpts of what the programs print, compared with what they print today: the build
# manager's listings, run as the README runs them, and the demo's closing part (scripts/demo.sh on the
# programs already built). Everything runs in a temporary folder: its own machine folder
# (TAMSIK_MACHINE), a copy of the examples; the checkout is left as it was.
#   readme-excerpts_test.sh BUILD_DIR
# An excerpt is an indented block of the README, found by the beginning of its first line. It matches
# the output when its lines are the output's lines in order, leading spaces and blank lines aside,
# where a line "..." stands for any number of lines and "..." inside a line for any text.
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
bin=$(cd "$1" && pwd)
readme="$repo/README.md"
scratch=$(mktemp -d "${TMPDIR:-/tmp}/tamsik-readme-test.XXXXXX")
trap 'chmod -R u+w "$scratch"; rm -rf "$scratch"' EXIT
export TAMSIK_MACHINE="$scratch/machine"
failures=0

# The README block whose first line, indentation aside, begins with $1: its lines up to the next blank
# line.
excerpt() {
  first="$1" awk '
    function trim(s) { sub(/^ +/, "", s); sub(/ +$/, "", s); return s }
    found && /^ *$/ { exit }
    found { print trim($0); next }
    /^    / && index(trim($0), ENVIRON["first"]) == 1 { found = 1; print trim($0) }' "$readme"
}

# Whether the lines of file $2 (the output) hold the excerpt in file $1, as described at the top.
matches() {
  awk '
    function trim(s) { sub(/^ +/, "", s); sub(/ +$/, "", s); sub(/\r$/, "", s); return s }
    # A line of the excerpt as a regular expression: "..." any text, everything else literal.
    function pattern(s,    out, i, c) {
      out = ""
      while ((i = index(s, "...")) > 0) {
        out = out literal(substr(s, 1, i - 1)) ".*"
        s = substr(s, i + 3)
      }
      return "^" out literal(s) "$"
    }
    function literal(s,    out, i, c) {
      out = ""
      for (i = 1; i <= length(s); i++) {
        c = substr(s, i, 1)
        out = out (index("\\^$.[]|()*+?{}/", c) ? "\\" c : c)
      }
      return out
    }
    NR == FNR { want[++n] = trim($0); next }
    # Blank lines of the output are left out: an excerpt ends at a blank line.
    trim($0) != "" { got[++m] = trim($0) }
    # Excerpt line i matched against output lines from j on; a "..." line skips as few lines as it can.
    function match_from(i, j,    k) {
      if (i > n)
        return 1
      if (want[i] == "...") {
        for (k = j; k <= m + 1; k++)
          if (match_from(i + 1, k))
            return 1
        return 0
      }
      return j <= m && got[j] ~ pattern(want[i]) && match_from(i + 1, j + 1)
    }
    END {
      for (start = 1; start <= m; start++)
        if (match_from(1, start))
          exit 0
      exit 1
    }' "$1" "$2"
}

# Checks the excerpt beginning with $1 against the output in file $2.
check() {
  local block="$scratch/excerpt.txt"
  excerpt "$1" >"$block"
  if [ ! -s "$block" ]; then
    echo "FAIL: the README has no excerpt beginning with: $1" >&2
    failures=$((failures + 1))
  elif ! matches "$block" "$2"; then
    echo "FAIL: the README's excerpt beginning with \"$1\" is not what the program prints." >&2
    echo "--- the excerpt:" >&2
    cat "$block" >&2
    echo "--- the output:" >&2
    cat "$2" >&2
    failures=$((failures + 1))
  fi
}

cp -r "$repo/examples" "$scratch/examples"
cd "$scratch/examples"

# "The build manager": the VB program registered, then the listings, in the build project's folder.
reg="$bin/platform/win/tamsik-reg"
"$reg" set 'HKEY_CLASSES_ROOT\VisualBasic.Project\shell\open\command' "" \
  "\"Z:$bin/platform/tools/vb6ide/vb6ide\" \"%1\"" >/dev/null
"$reg" set 'HKEY_CLASSES_ROOT\.vbp' "" VisualBasic.Project >/dev/null
(
  cd builder
  "$bin/builder/plindor" Demo.bpf --do "list tree" --do "select DemoReport.vbp" \
    --do "list references" --do "list queue" </dev/null >"$scratch/listings.txt" 2>&1 || true
)
check "Plindor Projects  [vbgroup]" "$scratch/listings.txt"
check "References of demoreport\\demoreport.vbp" "$scratch/listings.txt"
check "1. [x] demoreport\\demoreport.vbp |" "$scratch/listings.txt"

# "A build project of your own", its commands as the README gives them, on a copy of the projects.
(
  cp -r vb6 mine && cd mine
  plindor="$bin/builder/plindor"
  {
    "$plindor" --do "drop DemoLib/DemoLib.vbp DemoApp/DemoApp.vbp" \
      --do "queue-add DemoLib.vbp" --do "queue-add DemoApp.vbp" \
      --do 'queue "Arrange Queued Items" 1' --do "list queue" \
      --do 'click File "Save Build Project"' --do "answer Mine.bpf"
    sed -i -e 's/^breakcompat=.*/breakcompat=False\r/' -e 's/^breakonerror=.*/breakonerror=True\r/' \
      -e 's/^builddir=.*/builddir=bin\r/' Mine.bpf
    "$plindor" --do 'click File "Open Build Project"' --do "answer Mine.bpf" --do "list options"
    "$plindor" Mine.bpf --answer "You are attempting=Yes" --do "list queue"
    ls bin
  } </dev/null >"$scratch/own-build.txt" 2>&1 || true
)
check "1. [x] Z:\\...\\DemoLib\\DemoLib.vbp |" "$scratch/own-build.txt"
grep -q "^BuildPath : bin" "$scratch/own-build.txt" || {
  echo "FAIL: the own build project's options were not set" >&2
  failures=$((failures + 1))
}
check "[Plindor] Built 2 components." "$scratch/own-build.txt"
grep -qx "DemoLib.dll" "$scratch/own-build.txt" || {
  echo "FAIL: the own build project's build did not put DemoLib.dll into bin" >&2
  failures=$((failures + 1))
}

# The demo's closing part, on the programs built here, in a machine folder of its own.
mkdir -p "$scratch/tmp"
(cd "$scratch/examples/.." && TMPDIR="$scratch/tmp" DEMO_BUILD="$bin" bash "$repo/scripts/demo.sh") \
  </dev/null >"$scratch/demo.txt" 2>&1 || {
  echo "FAIL: scripts/demo.sh failed:" >&2
  cat "$scratch/demo.txt" >&2
  exit 1
}
check "== plindor Demo.bpf: the latest sources got, the queue built, the registration script saved" \
  "$scratch/demo.txt"

((failures == 0)) || exit 1
echo "readme-excerpts: OK"
