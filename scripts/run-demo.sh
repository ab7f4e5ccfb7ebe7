#!/usr/bin/env bash
# Installs what is missing, builds, makes the demo vessel in demo/ (once) and
# starts the program there.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh build
mkdir -p demo
[ -f demo/demo.kbz ] || build/src/kbz-cli demo demo/demo.kbz
if [ -x build/src/kbz ]; then
    exec build/src/kbz --dir demo
fi
build/src/kbz-cli check demo/demo.kbz
build/src/kbz-cli status demo/demo.kbz
