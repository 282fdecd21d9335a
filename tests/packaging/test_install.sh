#!/usr/bin/env bash
# cmake --install puts the game, its desktop entry, icons, manual page,
# metadata and licence where a desktop looks for them.
set -u
# shellcheck source=common.sh
. "$(dirname "$0")/common.sh"

DESTDIR="$work/root" cmake --install "$build_dir" --prefix /opt/veklija >"$work/install.log" 2>&1 ||
    { cat "$work/install.log"; fail "cmake --install failed"; }
for file in bin/veklija bin/veklija-headless share/applications/veklija.desktop share/man/man6/veklija.6.gz \
            share/man/man6/veklija-headless.6.gz \
            share/metainfo/io.github.veklija.Veklija.metainfo.xml share/doc/veklija/copyright \
            share/icons/hicolor/16x16/apps/veklija.png share/icons/hicolor/256x256/apps/veklija.png; do
    [ -f "$work/root/opt/veklija/$file" ] || fail "$file is not installed"
done
[ -x "$work/root/opt/veklija/bin/veklija" ] || fail "bin/veklija is not executable"
[ -x "$work/root/opt/veklija/bin/veklija-headless" ] || fail "bin/veklija-headless is not executable"
finish
