#!/usr/bin/env bash
# Sets up, builds and runs the main job on the bundled examples.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake --preset dev >/dev/null
cmake --build --preset dev
echo "Nothing to run yet: the programs are still being built."
