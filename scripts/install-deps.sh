#!/usr/bin/env bash
# Installs the Debian 12 packages the build, the tests and the program need,
# if any is missing.
set -euo pipefail
packages=(build-essential cmake ninja-build qt6-base-dev libgl-dev libsqlite3-dev libgtest-dev libgmock-dev libbenchmark-dev
          xvfb xauth poppler-utils imagemagick fonts-liberation2 clang libclang-rt-14-dev
          dpkg-dev desktop-file-utils groff-base clang-format)
missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
echo "Installing: ${missing[*]}"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}" >/dev/null
