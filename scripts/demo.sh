#!/usr/bin/env bash
# Sets up, builds and runs the main job on the bundled examples: the development environment
# stand-in opens the example project group, lists what it loaded and compiles both projects.
# It works on a copy of the examples in a temporary machine folder, so nothing here is changed.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake --preset dev >/dev/null
cmake --build --preset dev ${DEMO_TARGETS:+--target $DEMO_TARGETS}

export TAMSIK_MACHINE="$(mktemp -d "${TMPDIR:-/tmp}/tamsik-demo.XXXXXX")"
trap 'rm -rf "$TAMSIK_MACHINE"' EXIT
work="$TAMSIK_MACHINE/drive_c/Projects"
mkdir -p "$work"
cp -r examples/vb6 "$work/"
mkdir -p "$work/vb6/bin"   # the projects' output folder

ide=build/dev/platform/tools/vb6ide/vb6ide
"$ide" "$work/vb6/Demo.vbg" --do list --do "compile DemoLib" --do "compile DemoApp"
