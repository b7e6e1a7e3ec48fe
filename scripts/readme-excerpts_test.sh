#!/usr/bin/env bash
# The README's commands, run in order in one shell as a newcomer runs them, each of which must
# succeed; and the README's excerpts of what the programs print, compared with what they print today:
# the build manager's listings and builds, from those commands, and the demo's closing part
# (scripts/demo.sh on the programs already built, which must leave nothing behind). Everything runs
# in a temporary folder: its own machine folder (TAMSIK_MACHINE), a copy of the examples and of the
# programs; the checkout is left as it was.
#   readme-excerpts_test.sh BUILD_DIR
# An excerpt is an indented block of the README, found by the beginning of its first line. It matches
# the output when its lines are the output's lines in order, leading spaces and blank lines aside,
# where a line "..." stands for any number of lines and "..." inside a line for any text.
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
bin=$(cd "$1" && pwd)
readme="$repo/README.md"
scratch=$(mktemp -d "${TMPDIR:-/tmp}/tamsik-readme-test.XXXXXX")
trap 'chmod -R u+w "$scratch"; [ -n "${KEEP_SCRATCH:-}" ] || rm -rf "$scratch"' EXIT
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

# The README's command blocks, run in order in one shell from the checkout's folder, as a newcomer
# runs them: a folder standing for the checkout, with a copy of the examples and the programs the
# blocks use under build/dev (hard links, or copies where a link cannot be made: a program finds
# what it uses beside itself, so a symbolic link would lead it back into the build folder).
root="$scratch/checkout"
mkdir -p "$root"
cp -r "$repo/examples" "$root/examples"
for program in platform/tools/vb6ide/vb6ide platform/win/tamsik-reg platform/tools/regsvr32/regsvr32 \
  platform/todo/libdorrin.so builder/plindor addin/server/pilvex addin/server/Pilvex.so \
  splitter/TamsikSplitter.ocx; do
  mkdir -p "$root/build/dev/$(dirname "$program")"
  ln "$bin/$program" "$root/build/dev/$program" 2>/dev/null || cp "$bin/$program" "$root/build/dev/$program"
done

# Every indented block of the README into a file of its own, numbered in order, indentation removed.
mkdir "$scratch/blocks"
awk -v dir="$scratch/blocks" '
  /^    / && (inblock || blank) {
    if (!inblock) { file = sprintf("%s/%03d", dir, ++n); inblock = 1 }
    print substr($0, 5) >file
    next
  }
  { if (inblock) close(file); inblock = 0; blank = ($0 ~ /^ *$/) }' "$readme"

# A block is a command when its first word is a program of the checkout (build/..., ../...), a
# variable set, or a command of the shell; not run are those that build and test (bash scripts/...,
# cmake), which run this test. The rest are excerpts of what the programs print or of files.
commands=()
for block in "$scratch"/blocks/*; do
  read -r word _ <"$block"
  case $word in
    bash | cmake) ;;
    build/* | ../*) commands+=("$block") ;;
    *)
      if [[ $word =~ ^[A-Za-z_][A-Za-z0-9_]*= ]] || command -v -- "$word" >/dev/null; then
        commands+=("$block")
      fi ;;
  esac
done

# Each command that fails (not a test of && or ||) is written down with its run, its exit code and
# its block. Each block runs twice in a row, the second time from the folder where the first began,
# as a reader who runs a command again does; then the blocks run once more in order, on the machine
# the first run left behind, as a reader who comes back to the README does: every block must work
# each time. The excerpts are compared with the first run's output (<block>.out; the run again,
# <block>.out2; the reader's return, <block>.out3).
failed="$scratch/failed.txt"
: >"$failed"
run_blocks() {
  (
    readme_run=$1 readme_out=$2 readme_again=$3
    set +euo pipefail
    cd "$root" || exit 1
    # A block whose last command failed fails as a whole too: that is written down once.
    # shellcheck disable=SC2016,SC2317
    note_failure() {
      [[ $BASH_COMMAND == 'source "$block"'* ]] ||
        echo "$readme_run $1 ${block##*/} ${BASH_COMMAND//$'\n'/ }" >>"$failed"
    }
    trap 'note_failure $?' ERR
    for block in "${commands[@]}"; do
      began=$PWD
      # shellcheck disable=SC1090
      source "$block" </dev/null >"$block.out$readme_out" 2>&1
      if [ -n "$readme_again" ]; then
        ended=$PWD
        cd "$began" || exit 1
        readme_run=again
        # shellcheck disable=SC1090
        source "$block" </dev/null >"$block.out$readme_again" 2>&1
        readme_run=$1
        cd "$ended" || exit 1
      fi
    done
  )
}
run_blocks first "" 2
run_blocks return 3 ""
while read -r run code number command; do
  echo "FAIL: on the $run run, the README's command \"$command\" ended with exit code $code; its block:" >&2
  cat "$scratch/blocks/$number" >&2
  echo "--- what the block printed:" >&2
  case $run in first) out=out ;; again) out=out2 ;; *) out=out3 ;; esac
  cat "$scratch/blocks/$number.$out" >&2
  failures=$((failures + 1))
done <"$failed"

# The output of the README's command block that begins with $1.
output_of() {
  local block
  for block in "${commands[@]}"; do
    if [[ "$(head -n 1 "$block")" == "$1"* ]]; then
      echo "$block.out"
      return
    fi
  done
  echo "FAIL: the README has no command block beginning with: $1" >&2
  echo /dev/null
}

# "The build manager": the listings of the example build project.
listings=$(output_of 'rm -rf build/try-builder')
check "Plindor Projects  [vbgroup]" "$listings"
check "References of demoreport\\demoreport.vbp" "$listings"
check "1. [x] demoreport\\demoreport.vbp |" "$listings"

# The splitter control of the build manager's window is registered with the VB program: no block
# says it is missing.
if grep -l "could not be created" "$scratch"/blocks/*.out* >/dev/null; then
  echo "FAIL: a README block says that a control could not be created:" >&2
  grep -h "could not be created" "$scratch"/blocks/*.out* | sort -u >&2
  failures=$((failures + 1))
fi

# "A build project of your own": the queue arranged, the options set, the build.
check "1. [x] Z:\\...\\DemoLib\\DemoLib.vbp |" "$(output_of 'rm -rf build/mine')"
grep -q "^BuildPath : bin" "$(output_of 'sed -i')" || {
  echo "FAIL: the own build project's options were not set" >&2
  failures=$((failures + 1))
}
check "[Plindor] Built 2 components." "$(output_of '../dev/builder/plindor Mine.bpf')"
[ -f "$root/build/mine/bin/DemoLib.dll" ] || {
  echo "FAIL: the own build project's build did not put DemoLib.dll into bin" >&2
  failures=$((failures + 1))
}
# The build stopped at the broken library by the reply Cancel, before the application.
check "1. [x] z:\\...\\demolib\\demolib.vbp |  | NOT Compatible! | ...  [builderror]" \
  "$(output_of "printf 'Public Sub Broken()")"

mkdir -p "$scratch/tmp"
# The scripts the README names print their usage for --help, exit 0 and do nothing else (what they
# would make goes to $TMPDIR, which must stay empty).
for script in scripts/demo.sh scripts/test.sh scripts/fuzz.sh examples/sourcesafe/make-demo-db.sh; do
  code=0
  usage=$(cd "$root" && TMPDIR="$scratch/tmp" DEMO_BUILD="$bin" TAMSIK_SS="$bin/platform/sourcesafe/tamsik-ss" \
    bash "$repo/$script" --help </dev/null 2>&1) || code=$?
  if [[ $code != 0 || $usage != usage:* ]]; then
    echo "FAIL: $script --help ended with exit code $code and printed:" >&2
    echo "$usage" >&2
    failures=$((failures + 1))
  fi
  code=0
  (cd "$root" && TMPDIR="$scratch/tmp" DEMO_BUILD="$bin" TAMSIK_SS="$bin/platform/sourcesafe/tamsik-ss" \
    bash "$repo/$script" --no-such-option </dev/null >/dev/null 2>&1) || code=$?
  if [[ $code != 2 ]]; then
    echo "FAIL: $script --no-such-option ended with exit code $code, not 2" >&2
    failures=$((failures + 1))
  fi
done

# The demo's closing part, on the programs built here, in a machine folder of its own.
(cd "$root" && TMPDIR="$scratch/tmp" DEMO_BUILD="$bin" bash "$repo/scripts/demo.sh") \
  </dev/null >"$scratch/demo.txt" 2>&1 || {
  echo "FAIL: scripts/demo.sh failed:" >&2
  cat "$scratch/demo.txt" >&2
  exit 1
}
check "== plindor Demo.bpf: the latest sources got, the queue built, the registration script saved" \
  "$scratch/demo.txt"
left=$(ls -A "$scratch/tmp")
if [ -n "$left" ]; then
  echo "FAIL: scripts/demo.sh left behind in \$TMPDIR: $left" >&2
  failures=$((failures + 1))
fi

((failures == 0)) || exit 1
echo "readme-excerpts: OK"
