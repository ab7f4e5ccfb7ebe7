#!/usr/bin/env bash
# Installs what is missing, checks the formatting, builds, and runs every
# test: the normal build; then the whole suite again under AddressSanitizer and
# UndefinedBehaviorSanitizer (the screens on the offscreen platform
# included); then, when run as root (as CI does), the Debian package is
# built, installed, tried and removed again.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
# The code keeps the house format (.clang-format); a file that drifts fails
# here, before anything is built.
find src tests bench fuzz tools -name '*.cpp' -o -name '*.h' | sort | xargs clang-format --dry-run --Werror
export QT_QPA_PLATFORM=offscreen
export XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-$(mktemp -d)}
scripts/build.sh build -DKBZ_TESTS=ON -DKBZ_BENCH=ON -DKBZ_PACKAGE_TEST=ON
ctest --test-dir build --output-on-failure -j2
scripts/build.sh build-asan -DKBZ_SANITIZE=ON -DKBZ_TESTS=ON -DKBZ_BENCH=OFF
ASAN_OPTIONS=detect_leaks=1 \
    UBSAN_OPTIONS=print_stacktrace=1 \
    ctest --test-dir build-asan --output-on-failure -j2
if [ "$(id -u)" -eq 0 ]; then
    rm -rf build/package
    (cd build && cpack -G DEB -B package >/dev/null)
    scripts/package-install-test.sh build/package/kbz_*.deb
fi
