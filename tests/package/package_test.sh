#!/usr/bin/env bash
# Makes the Debian package from a configured, built build directory and checks
# what is in it: package_test.sh BUILD_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
for tool in cpack dpkg-deb desktop-file-validate groff; do
    command -v "$tool" >/dev/null || fail "$tool is missing (scripts/install-deps.sh installs it)"
done

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1 ||
    { cat "$work/cpack.log" >&2; fail "cpack"; }
debs=("$work"/out/kbz_*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || fail "no single kbz_*.deb in cpack's output"
deb=${debs[0]}
echo "package: $(basename "$deb")"

# Dependencies come from the executables' libraries.
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
for lib in libqt6widgets6 libqt6printsupport6 libc6 libstdc++6; do
    grep -q "$lib" <<<"$depends" || fail "Depends lacks $lib"
done

root="$work/root"
dpkg-deb -x "$deb" "$root"
for f in usr/bin/kbz usr/bin/kbz-cli usr/share/applications/kbz.desktop \
         usr/share/icons/hicolor/scalable/apps/kbz.svg usr/share/man/man1/kbz.1.gz usr/share/man/man1/kbz-cli.1.gz \
         usr/share/kbz/manual.html; do
    [ -f "$root/$f" ] || fail "$f is not in the package"
done
[ -x "$root/usr/bin/kbz" ] && [ -x "$root/usr/bin/kbz-cli" ] || fail "the executables are not executable"
grep -q "<svg" "$root/usr/share/icons/hicolor/scalable/apps/kbz.svg" || fail "the icon is not an SVG"
for png in "$root"/usr/share/icons/hicolor/*x*/apps/kbz.png; do
    [ -e "$png" ] || continue
    size=$(basename "$(dirname "$(dirname "$png")")")
    [ "$(head -c 8 "$png" | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a ] || fail "$size icon is not a PNG"
done

# The desktop entry: valid, and starting the program in the documents folder.
grep -q 'id="frmMain"' "$root/usr/share/kbz/manual.html" || fail "the manual has no main menu section"
desktop="$root/usr/share/applications/kbz.desktop"
desktop-file-validate "$desktop" || fail "kbz.desktop does not validate"
for line in "Name=KBZ" "Exec=kbz --documents" "Icon=kbz" "Terminal=false"; do
    grep -qx "$line" "$desktop" || fail "kbz.desktop lacks $line"
done

# The manual pages format without a single warning.
for page in kbz kbz-cli; do
    warnings=$(zcat "$root/usr/share/man/man1/$page.1.gz" | groff -man -Tutf8 -ww -z 2>&1)
    [ -z "$warnings" ] || fail "$page.1: $warnings"
    zcat "$root/usr/share/man/man1/$page.1.gz" | groff -man -Tutf8 -P-cbu 2>/dev/null | grep -q "EXIT STATUS" ||
        fail "$page.1 does not format"
done
# They carry the version of the package (the project's), as the programs
# show it: "KBZ 1.5" for 1.5.0.
version=$(dpkg-deb -f "$deb" Version)
short=$(cut -d. -f1,2 <<<"$version")
for page in kbz kbz-cli; do
    zcat "$root/usr/share/man/man1/$page.1.gz" | sed -n 1p | grep -qF "\"KBZ $short\"" ||
        fail "$page.1 does not carry version $short"
done
zcat "$root/usr/share/man/man1/kbz-cli.1.gz" | grep -q "fleet" || fail "kbz-cli.1 lacks fleet"
zcat "$root/usr/share/man/man1/kbz-cli.1.gz" | grep -q "export" || fail "kbz-cli.1 lacks export"

# The packaged executables run.
help=$("$root/usr/bin/kbz-cli" --help) || fail "kbz-cli --help"
for command in new demo check tree status query-a query-b listing fleet export; do
    grep -q "^  $command " <<<"$help" || fail "kbz-cli --help lacks $command"
done
"$root/usr/bin/kbz" --help | grep -q -- "--documents" || fail "kbz --help lacks --documents"
"$root/usr/bin/kbz-cli" demo "$work/demo.kbz" --now 2026-03-01 >/dev/null || fail "kbz-cli demo"
"$root/usr/bin/kbz-cli" check "$work/demo.kbz" >/dev/null || fail "kbz-cli check"
echo "package contents OK"
