#!/usr/bin/env bash
# Makes the Debian package from a Release build in build-package and prints
# the .deb's path: scripts/package.sh
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh >&2
dir=build-package
cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKBZ_TESTS=OFF -DKBZ_BENCH=OFF >/dev/null
cmake --build "$dir" -j"$(nproc)" >&2
rm -f "$dir"/kbz_*.deb
(cd "$dir" && cpack -G DEB >&2)
deb=$(ls "$dir"/kbz_*.deb)
echo "$(cd "$(dirname "$deb")" && pwd)/$(basename "$deb")"
