#!/usr/bin/env bash
# shellcheck source-path=SCRIPTDIR disable=SC2034,SC2154  # names set and read by xvfb.sh and golden_log.sh
# The real window replays the golden game (tests/sessions/golden_game.txt,
# three minutes of play: destroys, eleven rows, a pause, a level-up, Game
# Over, Esc on the title) and its developer log must be the golden log
# (golden_game.devlog) line for line: every frame's hash and every speaker
# change at the same virtual time as the headless runner gave when the log
# was made and looked at. Watched at 16x (the replay's own control, which
# the game never sees), so it takes some seconds.
set -u
game="$1"
here="$(cd "$(dirname "$0")" && pwd)"
work="$(mktemp -d)"
failures=0
. "$here/xvfb.sh"
. "$here/golden_log.sh"
trap cleanup EXIT
require_tools xdotool cmp
check() {  # OK WHAT
    if [ "$1" -eq 0 ]; then echo "ok    $2"; else echo "FAIL  $2"; failures=$((failures + 1)); fi
}
title() { xdotool getwindowname "$window" 2>/dev/null; }

start_xvfb 1024x768
start_game SDL_AUDIODRIVER=dummy -- --no-config --replay "$golden_script" --dev-log "$work/desktop.log"
# Four steps up from 1x; pressed again (16x is the top) until the title says
# so, for a window too busy to have taken them at once.
fast=1
for _ in $(seq 1 20); do
    xdotool key --delay 20 plus plus plus plus
    for _ in $(seq 1 10); do
        case "$(title)" in *", 16x") fast=0; break 2 ;; esac
        sleep 0.1
    done
done
check $fast "the replay runs at 16x: $(title)"
# Its length at 1x, and as much again for a machine with two busy cores.
for _ in $(seq 1 4000); do kill -0 "$game_pid" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$game_pid" 2>/dev/null; then
    echo "FAIL  the replay did not end in 400 s: $(title)"; kill -KILL "$game_pid"; failures=$((failures + 1))
fi
wait "$game_pid"
check $? "the replay ends by itself with 0 (Esc on the title)"
game_pid=""
same_as_golden "$work/desktop.log"
check $? "the window's $(grep -c '^frame' "$work/desktop.log") frames and $(grep -c '^tone' "$work/desktop.log") speaker changes are the golden log's"

[ "$failures" -eq 0 ] && echo "all good" || { echo "$failures failures"; cat "$work/stderr"; }
[ "$failures" -eq 0 ]
