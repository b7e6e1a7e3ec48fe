#!/usr/bin/env bash
# Fails on a tracked .cpp or .h file that clang-format (with the repository's .clang-format) would change.
# With -i, formats them instead.
set -euo pipefail
cd "$(dirname "$0")/.."
mode=(--dry-run -Werror)
[ "${1:-}" = "-i" ] && mode=(-i)
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  git ls-files -z -- '*.cpp' '*.h' | xargs -0 -r -P "$(nproc)" -n 20 clang-format "${mode[@]}"
else
  find . -path ./build -prune -o \( -name '*.cpp' -o -name '*.h' \) -print0 |
    xargs -0 -r -P "$(nproc)" -n 20 clang-format "${mode[@]}"
fi
