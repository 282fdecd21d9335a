#!/usr/bin/env bash
# shellcheck source-path=SCRIPTDIR disable=SC2034,SC2154  # names set and read by the sourced helpers
# veklija-headless.exe under Wine runs the golden game
# (tests/sessions/golden_game.txt, three minutes of play to Game Over and
# Esc on the title) and its developer log must be the golden log
# (golden_game.devlog) line for line: every frame's hash and every speaker
# change at the same virtual time as the Linux runner gave when the log was
# made and looked at. The log is written in binary on every system, so not
# even its line ends may differ.
#   test_wine_golden_log.sh ZIP LINUX_HEADLESS BUILD_WINDOWS_DIR LINUX_GAME
set -u
zip="$1"
windows_tests="$(cd "$(dirname "$0")" && pwd)"
here="$windows_tests/../desktop"   # for xvfb.sh's helpers
work="$(mktemp -d)"
failures=0
. "$here/xvfb.sh"
. "$windows_tests/windows.sh"
. "$here/golden_log.sh"
trap 'cleanup; stop_wine' EXIT
require_tools cmp timeout
unpack_zip "$zip"
check() {  # OK WHAT
    if [ "$1" -eq 0 ]; then echo "ok    $2"; else echo "FAIL  $2"; failures=$((failures + 1)); fi
}

start_xvfb 1024x768
start_wine "$3"

cp "$golden_script" "$work/golden_game.txt"
# The runner takes a few seconds; Wine's first start in a prefix much longer.
(cd "$work" && timeout 300 wine "$windows_headless" --dev-log golden.log golden_game.txt >"$work/out" 2>"$work/err")
check $? "veklija-headless.exe runs the golden game with exit code 0 ($(head -c 200 "$work/err"))"
same_as_golden "$work/golden.log"
check $? "its $(grep -c '^frame' "$work/golden.log") frames and $(grep -c '^tone' "$work/golden.log") speaker changes are the golden log's"

[ "$failures" -eq 0 ] || { echo "$failures check(s) failed"; exit 1; }
echo "all checks passed"
