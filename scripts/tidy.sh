#!/usr/bin/env bash
# clang-tidy with the repository's .clang-tidy over the project's .cpp files, in parallel, using the
# compile commands of a configured build (default build/asan).
#   scripts/tidy.sh            the .cpp files changed by the last commit (what CI checks)
#   scripts/tidy.sh --all      every .cpp file of the project
set -euo pipefail
cd "$(dirname "$0")/.."
build="${TIDY_BUILD:-build/asan}"
if [ "${1:-}" = "--all" ]; then
  mapfile -t files < <(git ls-files -- '*.cpp')
else
  mapfile -t files < <(git diff --name-only --diff-filter=AM HEAD~1 HEAD -- '*.cpp' 2>/dev/null || true)
fi
# Only files the build compiles have compile commands.
mapfile -t files < <(for f in "${files[@]}"; do grep -q "\"file\": \"$PWD/$f\"" "$build/compile_commands.json" && echo "$f"; done)
((${#files[@]})) || exit 0
printf '%s\0' "${files[@]}" | xargs -0 -P "$(nproc)" -n 1 clang-tidy -p "$build" --quiet
