#!/usr/bin/env bash
# Makes the README's screenshots in docs/screenshots/: the real screens on the
# demo vessel under Xvfb (tools/screenshots), and the first page of the
# listing printout from kbz-cli. scripts/screenshots.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
dir=${1:-build-screenshots}
out=docs/screenshots
now=2026-03-02T09:41

# An existing build directory keeps its configuration and only gains the tool.
if [ -f "$dir/CMakeCache.txt" ]; then
    cmake -S . -B "$dir" -DKBZ_SCREENSHOTS=ON >/dev/null
else
    cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKBZ_SCREENSHOTS=ON -DKBZ_TESTS=OFF -DKBZ_BENCH=OFF >/dev/null
fi
cmake --build "$dir" -j"$(nproc)" --target kbz_screenshots kbz-cli

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XDG_RUNTIME_DIR=$work/runtime
mkdir -m 700 "$XDG_RUNTIME_DIR"

# The screens, on a display of their own.
QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1280x1024x24" "$dir/tools/screenshots/kbz_screenshots" "$work/shots"

# A printed page: the listing of the demo vessel's first main group.
"$dir/src/kbz-cli" demo "$work/demo.kbz" --now "$now" >/dev/null
"$dir/src/kbz-cli" listing "$work/demo.kbz" --main 1 --now "$now" --pdf "$work/listing.pdf" >/dev/null
pdftoppm -f 1 -l 1 -r 75 -png -singlefile "$work/listing.pdf" "$work/shots/printout"

# Small enough to commit: no metadata, at most 256 colours, best compression.
mkdir -p "$out"
for shot in "$work"/shots/*.png; do
    convert "$shot" -strip -dither None -colors 256 -define png:compression-level=9 "PNG8:$out/$(basename "$shot")"
done
du -ch "$out"/*.png
