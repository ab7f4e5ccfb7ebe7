#!/usr/bin/env bash
# Installs the Debian package the way a user would, runs both programs from
# PATH, and removes the package again. Needs root (CI runs as root):
# scripts/package-install-test.sh [FILE.deb]   (default: build-package/kbz_*.deb)
set -euo pipefail
cd "$(dirname "$0")/.."
[ "$(id -u)" -eq 0 ] || { echo "package-install-test.sh: run it as root" >&2; exit 2; }
deb=${1:-$(ls build-package/kbz_*.deb 2>/dev/null | tail -n 1)}
[ -f "$deb" ] || { echo "package-install-test.sh: no package; make one with scripts/package.sh" >&2; exit 2; }
deb=$(cd "$(dirname "$deb")" && pwd)/$(basename "$deb")
if dpkg-query -W -f='${Status}' kbz 2>/dev/null | grep -q "install ok installed"; then
    echo "package-install-test.sh: kbz is already installed; remove it first" >&2
    exit 2
fi

work=$(mktemp -d)
cleanup() {
    DEBIAN_FRONTEND=noninteractive apt-get remove -y -qq kbz >/dev/null 2>&1 || true
    rm -rf "$work"
}
trap cleanup EXIT

export XDG_RUNTIME_DIR=$work/runtime
mkdir -m 700 "$XDG_RUNTIME_DIR"
DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "$deb" >/dev/null
[ "$(command -v kbz)" = /usr/bin/kbz ] && [ "$(command -v kbz-cli)" = /usr/bin/kbz-cli ] ||
    { echo "FAIL: kbz and kbz-cli are not in /usr/bin" >&2; exit 1; }
kbz-cli --help >/dev/null
QT_QPA_PLATFORM=offscreen kbz --help >/dev/null
# A first real job: the demo vessel made, loaded and printed.
kbz-cli demo "$work/demo.kbz" --now 2026-03-01 >/dev/null
kbz-cli check "$work/demo.kbz" >/dev/null
QT_QPA_PLATFORM=offscreen kbz-cli listing "$work/demo.kbz" --now 2026-03-01 --pdf "$work/listing.pdf" >/dev/null
[ -s "$work/listing.pdf" ] || { echo "FAIL: no listing PDF" >&2; exit 1; }

DEBIAN_FRONTEND=noninteractive apt-get remove -y -qq kbz >/dev/null
if [ -e /usr/bin/kbz ] || [ -e /usr/bin/kbz-cli ] || [ -e /usr/share/applications/kbz.desktop ]; then
    echo "FAIL: files left after removing the package" >&2
    exit 1
fi
echo "package install test OK: $(basename "$deb")"
