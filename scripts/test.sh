#!/usr/bin/env bash
# Sets up, builds and runs every test. Preset: asan (default), clang or dev.
set -euo pipefail
cd "$(dirname "$0")/.."
preset="${1:-asan}"
bash scripts/setup.sh
cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset"
ctest --preset "$preset"
