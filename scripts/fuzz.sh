#!/usr/bin/env bash
# Builds every libFuzzer entry (the fuzz preset: clang, with the address and undefined-behaviour
# sanitizers) and runs them all at once for the given number of seconds each (default 60), each
# with a corpus of its own in a temporary folder, seeded from the bundled examples where they
# hold files of its kind. Fails when an entry finds a crash, a leak, a time-out or a sanitizer
# report; its log and the input that did it are printed.
#   scripts/fuzz.sh [seconds]
set -euo pipefail

usage() {
  cat <<'USAGE'
usage: bash scripts/fuzz.sh [seconds | --help]
Builds every libFuzzer entry (the fuzz preset) and runs them all at once for the given number of
seconds each (default 60); fails when an entry finds a crash, a leak, a time-out or a sanitizer
report, printing its log and the input.
USAGE
}
case "$*" in
  "") seconds=60 ;;
  --help | -h)
    usage
    exit 0 ;;
  *)
    if [[ $# != 1 || ! $1 =~ ^[1-9][0-9]*$ ]]; then
      echo "fuzz: not a number of seconds: $*" >&2
      usage >&2
      exit 2
    fi
    seconds="$1" ;;
esac
cd "$(dirname "$0")/.."
cmake --preset fuzz >/dev/null
mapfile -t entries < <(ninja -C build/fuzz -t targets all | sed -n 's/^\(tamsik_[a-z0-9_]*_fuzz\): .*/\1/p' | sort -u)
((${#entries[@]})) || { echo "fuzz: no entries configured" >&2; exit 1; }
cmake --build --preset fuzz --target "${entries[@]}"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# Seeds: the example files each reader is for.
seed() {
  local entry="$1"
  shift
  mkdir -p "$work/$entry/seed"
  find examples "$@" -type f -exec cp -t "$work/$entry/seed" {} + 2>/dev/null || true
}
seed tamsik_projectfile_fuzz \( -iname '*.vbp' -o -iname '*.vbg' \)
seed tamsik_designer_fuzz \( -iname '*.frm' -o -iname '*.ctl' -o -iname '*.pag' -o -iname '*.dob' \)
seed tamsik_script_fuzz -iname '*.vbs'
seed tamsik_regfile_fuzz -iname '*.reg'
# The .frx reader's input is a reference line, then the file.
mkdir -p "$work/tamsik_frx_fuzz/seed"
for offset in 0000 0033; do
  { printf '"frmOrder.frx":%s\n' "$offset"; cat examples/vb6/WebForm/frmOrder.frx; } >"$work/tamsik_frx_fuzz/seed/$offset"
done

for entry in "${entries[@]}"; do
  program="$(find build/fuzz -type f -executable -name "$entry" | head -n 1)"
  mkdir -p "$work/$entry/corpus" "$work/$entry/seed"
  options=(-max_total_time="$seconds" -timeout=20 -rss_limit_mb=2048 -artifact_prefix="$work/$entry/")
  dict="$(find platform -iname "${entry#tamsik_}.dict" | head -n 1)"
  [ -n "$dict" ] && options+=(-dict="$dict")
  ( status=0
    "$program" "${options[@]}" "$work/$entry/corpus" "$work/$entry/seed" >"$work/$entry.log" 2>&1 || status=$?
    echo "$status" >"$work/$entry.status" ) &
done
wait

failed=0
for entry in "${entries[@]}"; do
  status="$(cat "$work/$entry.status")"
  runs="$(grep -o 'Done [0-9]* runs' "$work/$entry.log" | tail -n 1 || true)"
  if [ "$status" = 0 ]; then
    echo "fuzz: $entry clean (${runs:-no summary}, ${seconds} s)"
  else
    failed=1
    echo "fuzz: $entry FAILED (exit $status)"
    tail -n 60 "$work/$entry.log"
    for artifact in "$work/$entry"/crash-* "$work/$entry"/leak-* "$work/$entry"/timeout-* "$work/$entry"/oom-*; do
      [ -e "$artifact" ] && { echo "input $(basename "$artifact"):"; od -c "$artifact" | head -n 20; }
    done
  fi
done
exit "$failed"
