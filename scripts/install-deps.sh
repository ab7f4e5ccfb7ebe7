#!/usr/bin/env bash
# Installs the Debian 12 packages that are missing: with --run, only what
# building and running the two programs needs (scripts/run-demo.sh); without
# it, also everything the tests, the benchmarks, the package and the
# screenshots need.
set -euo pipefail
packages=(build-essential cmake ninja-build qt6-base-dev libgl-dev libsqlite3-dev fonts-liberation2)
if [ "${1:-}" != "--run" ]; then
    packages+=(libgtest-dev libgmock-dev libbenchmark-dev
               xvfb xauth poppler-utils imagemagick clang libclang-rt-14-dev
               dpkg-dev desktop-file-utils groff-base clang-format locales)
fi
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
