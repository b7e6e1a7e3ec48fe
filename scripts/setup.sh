#!/usr/bin/env bash
# Installs what a fresh Debian machine lacks to build and test the project.
# Packages are installed by name, and only when missing.
set -euo pipefail
packages=(cmake ninja-build g++ clang libsqlite3-dev sqlite3 libssl-dev libfmt-dev libcli11-dev
          libgtest-dev libgmock-dev libbenchmark-dev pkg-config libxml2-dev libgmime-3.0-dev libpcre2-dev
          clang-format clang-tidy)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "setup: installing ${missing[*]}"
  sudo=""; [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}"
fi
