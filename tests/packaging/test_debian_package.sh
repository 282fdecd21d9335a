#!/usr/bin/env bash
# cpack -G DEB builds a package that lintian finds no error in, with the game
# in /usr/games and everything a Debian desktop needs beside it.
set -u
# shellcheck source=common.sh
. "$(dirname "$0")/common.sh"
require_tools cpack dpkg-deb dpkg-shlibdeps lintian

cpack -G DEB --config "$build_dir/CPackConfig.cmake" -B "$work" >"$work/cpack.log" 2>&1 ||
    { cat "$work/cpack.log"; fail "cpack failed"; finish; exit 1; }
deb="$(ls "$work"/veklija_*.deb 2>/dev/null | head -n 1)"
[ -n "$deb" ] || { fail "no veklija_*.deb was made"; finish; exit 1; }
echo "made $(basename "$deb")"

dpkg-deb -c "$deb" | awk '{print $6}' >"$work/contents"
for path in ./usr/games/veklija ./usr/games/veklija-headless ./usr/share/applications/veklija.desktop \
            ./usr/share/man/man6/veklija.6.gz ./usr/share/man/man6/veklija-headless.6.gz \
            ./usr/share/metainfo/io.github.veklija.Veklija.metainfo.xml ./usr/share/doc/veklija/copyright \
            ./usr/share/doc/veklija/changelog.Debian.gz ./usr/share/icons/hicolor/48x48/apps/veklija.png; do
    grep -qxF "$path" "$work/contents" || fail "$path is not in the package"
done
grep -q '^\./usr/bin/' "$work/contents" && fail "the game belongs in /usr/games, not /usr/bin"

[ "$(dpkg-deb -f "$deb" Package)" = veklija ] || fail "package name: $(dpkg-deb -f "$deb" Package)"
[ "$(dpkg-deb -f "$deb" Section)" = games ] || fail "section: $(dpkg-deb -f "$deb" Section)"
dpkg-deb -f "$deb" Depends | grep -q 'libsdl2' || fail "depends: $(dpkg-deb -f "$deb" Depends)"
dpkg-deb --fsys-tarfile "$deb" | tar -xO ./usr/share/doc/veklija/copyright | head -n 1 |
    grep -q '^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
    fail "the copyright file is not in the machine-readable format"

# Errors fail the test; warnings are shown.
lintian --no-tag-display-limit "$deb" 2>/dev/null | tee "$work/lintian.txt"
grep -q '^E: ' "$work/lintian.txt" && fail "lintian reports errors"
finish
