#!/usr/bin/env bash
# clang-tidy with the repository's .clang-tidy over the project's .cpp and .h files, in parallel,
# using the compile commands of a configured build (default build/asan, which it configures when
# missing; one named by TIDY_BUILD must exist).
#   scripts/tidy.sh            every file changed since the base (what CI checks)
#   scripts/tidy.sh --all      every file of the project
# The base: $TIDY_BASE when set; else, on a branch other than main, where it left main (its
# merge-base: the files the branch would bring to main); else, on main itself, the last commit more
# than 12 hours older than HEAD, which covers the commits of the session that pushed it (sessions
# last at most 3 hours; a fresh clone has no other record of the previous main).
set -euo pipefail
cd "$(dirname "$0")/.."
build="${TIDY_BUILD:-build/asan}"

base_commit() {
  if [ -n "${TIDY_BASE:-}" ]; then
    git rev-parse "$TIDY_BASE"
    return
  fi
  if [ "$(git rev-parse HEAD)" != "$(git rev-parse --verify -q main || true)" ] &&
    git rev-parse --verify -q main >/dev/null; then
    git merge-base HEAD main
    return
  fi
  local head_time
  head_time="$(git log -1 --format=%ct HEAD)"
  git rev-list -1 --first-parent --before="$((head_time - 12 * 3600))" HEAD 2>/dev/null || true
}

if [ "${1:-}" = "--all" ]; then
  mapfile -t files < <(git ls-files -- '*.cpp' '*.h')
else
  base="$(base_commit)"
  # No older commit (a short history): every file.
  if [ -z "$base" ]; then
    mapfile -t files < <(git ls-files -- '*.cpp' '*.h')
  else
    mapfile -t files < <(git diff --name-only --diff-filter=AMR "$base" HEAD -- '*.cpp' '*.h')
    echo "tidy: ${#files[@]} files changed since $(git log -1 --format='%h %cd' --date=iso "$base")"
  fi
fi
# A changed header is checked through the sources that include it (the .cpp of the same name, else
# those of its folder that include it): .clang-tidy's HeaderFilterRegex reports what is in it.
mapfile -t files < <(for f in "${files[@]}"; do
  [ -e "$f" ] || continue
  case "$f" in
    *.h)
      if [ -e "${f%.h}.cpp" ]; then
        echo "${f%.h}.cpp"
      else
        grep -l "#include \"$f\"" "$(dirname "$f")"/*.cpp 2>/dev/null || true
      fi ;;
    *) echo "$f" ;;
  esac
done | sort -u)
# clang-tidy takes each file's flags from the build's compile commands, which configuring writes.
commands="$build/compile_commands.json"
if [ ! -f "$commands" ]; then
  if [ -z "${TIDY_BUILD:-}" ]; then
    echo "tidy: no $commands: configuring the asan preset (cmake --preset asan)"
    cmake --preset asan >/dev/null
  fi
  if [ ! -f "$commands" ]; then
    echo "tidy: no $commands: configure that build first (cmake --preset <preset>)" >&2
    exit 1
  fi
fi
# Only files the build compiles have compile commands.
mapfile -t files < <(for f in "${files[@]}"; do grep -q "\"file\": \"$PWD/$f\"" "$commands" && echo "$f"; done)
((${#files[@]})) || exit 0
printf '%s\0' "${files[@]}" | xargs -0 -P "$(nproc)" -n 1 clang-tidy -p "$build" --quiet
