#!/usr/bin/env bash
# The manual page renders without a single warning, with every section a
# player looks for and every option of the desktop program.
set -u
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
              --keep-running "--record FILE" "--replay FILE" "--trace-input FILE" "--stats FILE" \
              "--dev-log FILE" --sound-check; do
    grep -q -- "^       $option\( \|\$\)" "$work/page.txt" || fail "option $option is not described"
done
grep -q "Graphics Init Failure. This program requires VGA." "$work/page.txt" || fail "exit status 1 misses the VGA line"

# The installed page is the same, compressed.
gzip -dc "$build_dir/doc/veklija.6.gz" | cmp -s - "$page" || fail "build/doc/veklija.6.gz is not data/veklija.6"
finish
