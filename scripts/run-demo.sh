#!/usr/bin/env bash
# Installs what the two programs need, builds them alone (the tests,
# benchmarks, manual pages and icons are left to scripts/test.sh), makes the
# demo vessel in demo/ (once) and starts the program there.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh --run
# A build directory that scripts/test.sh has set up keeps its options; a new
# one leaves out what needs the test tools' packages.
options=()
[ -f build/CMakeCache.txt ] || options=(-DKBZ_TESTS=OFF -DKBZ_BENCH=OFF)
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${options[@]}" >/dev/null
cmake --build build -j"$(nproc)" --target kbz kbz-cli
mkdir -p demo
# A demo made again starts with its own history: one left beside a removed
# demo.kbz is the old demo's.
if [ ! -f demo/demo.kbz ]; then
    rm -f demo/demo.kbz-history
    build/src/kbz-cli demo demo/demo.kbz
fi
if [ -x build/src/kbz ]; then
    exec build/src/kbz --dir demo
fi
build/src/kbz-cli check demo/demo.kbz
build/src/kbz-cli status demo/demo.kbz
