#!/usr/bin/env bash
# Sets up, builds and runs every test. Preset: asan (default), clang or dev.
set -euo pipefail

usage() {
  cat <<'USAGE'
usage: bash scripts/test.sh [asan | clang | dev | --help]
Installs what the machine lacks, builds the preset (asan, the default: the address and
undefined-behaviour sanitizers; clang: the tests built by clang; dev: a plain debug build) and runs
every test under CTest.
USAGE
}
case "$*" in
  "" | asan | clang | dev) preset="${1:-asan}" ;;
  --help | -h)
    usage
    exit 0 ;;
  *)
    echo "test: unknown argument: $*" >&2
    usage >&2
    exit 2 ;;
esac
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset"
ctest --preset "$preset"
