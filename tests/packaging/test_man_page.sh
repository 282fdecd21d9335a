#!/usr/bin/env bash
# The manual pages render without a single warning, the game's with every
# section a player looks for and every option of the desktop program, the
# headless runner's with its own options; both mention what they should.
set -u
# shellcheck source=common.sh
. "$(dirname "$0")/common.sh"
require_tools groff man

page="$source_dir/data/veklija.6"
groff -man -Tutf8 -ww -z "$page" 2>"$work/groff.err"
[ -s "$work/groff.err" ] && fail "groff warns: $(cat "$work/groff.err")"
MANWIDTH=80 LC_ALL=C.UTF-8 man --warnings -l "$page" >"$work/page.txt" 2>"$work/man.err" || fail "man -l failed"
[ -s "$work/man.err" ] && fail "man warns: $(cat "$work/man.err")"

for section in NAME SYNOPSIS DESCRIPTION OPTIONS KEYS "EXIT STATUS" FILES ENVIRONMENT "SEE ALSO"; do
    grep -q "^$section\$" "$work/page.txt" || fail "no section $section"
done
for option in --help --version --fullscreen --window "--scale N" --sharp --integer "--volume N" --no-sound \
              "--config FILE" --no-config \
              --keep-running "--record FILE" "--replay FILE" "--trace-input FILE" "--stats FILE" \
              "--dev-log FILE" --sound-check; do
    grep -q -- "^       $option\( \|\$\)" "$work/page.txt" || fail "option $option is not described"
done
grep -q "Graphics Init Failure. This program requires VGA." "$work/page.txt" || fail "exit status 1 misses the VGA line"

grep -q "gamepad" "$work/page.txt" || fail "the pad is not mentioned"
grep -q "veklija.conf" "$work/page.txt" || fail "the settings file is not mentioned"
grep -q "veklija-headless(6)" "$work/page.txt" || fail "SEE ALSO misses veklija-headless(6)"

headless_page="$source_dir/data/veklija-headless.6"
groff -man -Tutf8 -ww -z "$headless_page" 2>"$work/groff.err"
[ -s "$work/groff.err" ] && fail "groff warns on veklija-headless.6: $(cat "$work/groff.err")"
MANWIDTH=80 LC_ALL=C.UTF-8 man --warnings -l "$headless_page" >"$work/headless.txt" 2>"$work/man.err" || fail "man -l failed"
[ -s "$work/man.err" ] && fail "man warns on veklija-headless.6: $(cat "$work/man.err")"
for option in "--max-seconds N" "--dev-log FILE" --summary; do
    grep -q -- "^       $option\( \|\$\)" "$work/headless.txt" || fail "veklija-headless: option $option is not described"
done

# The installed pages are the same, compressed.
gzip -dc "$build_dir/doc/veklija.6.gz" | cmp -s - "$page" || fail "build/doc/veklija.6.gz is not data/veklija.6"
gzip -dc "$build_dir/doc/veklija-headless.6.gz" | cmp -s - "$headless_page" ||
    fail "build/doc/veklija-headless.6.gz is not data/veklija-headless.6"
finish
