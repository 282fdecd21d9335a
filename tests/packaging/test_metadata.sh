#!/usr/bin/env bash
# The desktop entry and the AppStream metadata pass their validators, and
# the metadata names the desktop entry that is installed.
set -u
# shellcheck source=common.sh
. "$(dirname "$0")/common.sh"
require_tools desktop-file-validate appstreamcli

desktop="$source_dir/data/veklija.desktop"
metainfo="$source_dir/data/io.github.veklija.Veklija.metainfo.xml"

desktop-file-validate "$desktop" || fail "desktop-file-validate found faults in $desktop"
# Warnings fail too; --no-net: the screenshot's address is not fetched.
appstreamcli validate --no-net --explain "$metainfo" || fail "appstreamcli found faults in $metainfo"

launchable="$(sed -n 's:.*<launchable type="desktop-id">\(.*\)</launchable>.*:\1:p' "$metainfo")"
[ "$launchable" = "$(basename "$desktop")" ] || fail "the metadata launches '$launchable', the entry is $(basename "$desktop")"
grep -q '<release version="1.0" date="2026-12-22"' "$metainfo" || fail "no release 1.0 of 2026-12-22"
grep -q '<image[^>]*>https://' "$metainfo" || fail "the screenshot has no https address"
grep -q '<control>gamepad</control>' "$metainfo" || fail "the metadata does not say that a gamepad works"
finish
