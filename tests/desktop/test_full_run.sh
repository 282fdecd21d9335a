#!/usr/bin/env bash
# The whole program in the real window under Xvfb, driven by xdotool: the
# title screen, the three instruction pages, the options dialog (each option
# by its key and by a click on its indicator), a game at level 1 moved by
# arrows and paused, a game at level 6 played until a row is wiped and the
# game is over, back to the title and out with Esc, exit code 0. Every stop
# is held pixel for pixel against the headless runner's shot of the same
# steps (full_run/screens.txt); the sound of the run, captured through SDL's
# disk audio driver, must hold the destroy and wipe sweeps and the Game Over
# jingle at their pitches and lengths.
set -u
game="$1"
headless="$2"
here="$(cd "$(dirname "$0")" && pwd)"
work="$(mktemp -d)"
failures=0
# shellcheck source=xvfb.sh
. "$here/xvfb.sh"
trap cleanup EXIT
require_tools xdotool import convert identify python3
keep="${VEKLIJA_KEEP_SHOTS:-}"   # a folder to keep mismatching grabs in

echo "--- the headless runner's shots"
mkdir -p "$work/ref"
(cd "$work/ref" && "$headless" "$here/full_run/screens.txt") || { echo "FAIL: the headless runner failed"; exit 1; }

start_xvfb 1600x1200
# The game seeds its blocks from the PC's time of day, which runs with the
# virtual clock: from the program's start, and behind the wall by whatever
# lag a busy machine made it drop. So the seed lies between the program's
# start and the moment the game is seen to have begun.
started=$(date +%s)
start_game SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$work/capture.raw"

find_picture
echo "window ${WIDTH}x${HEIGHT}, picture at ${left},${top}, ${scale}x"
expect() {  # NAME [compare options]: the window shows the headless runner's NAME.png
    local name="$1"; shift
    python3 "$here/full_run_screen.py" expect "$window" "$work/ref/$name.png" ${keep:+--keep "$keep"} "$@" ||
        failures=$((failures + 1))
}

echo "--- title, instructions, options"
point 20 20
expect title-1 --pointer 20 20
keys i;       expect page-1 --pointer 20 20
keys space;   expect page-2 --pointer 20 20
click 20 20;  expect page-3 --pointer 20 20
keys x;       expect title-2 --pointer 20 20
keys o;       expect options --pointer 20 20
keys s;       expect options-sound-off --pointer 20 20
keys D;       expect options-destroy-on --pointer 20 20
keys l;       expect options-level-2 --pointer 20 20
click 380 255; expect options-sound-on --pointer 380 255
click 380 295; expect options-destroy-off --pointer 380 295
click 380 335; expect options-level-3 --pointer 380 335
point 20 20
keys L l L l; expect options-level-1 --pointer 20 20
keys Escape;  expect title-3 --pointer 20 20

echo "--- a game at level 1: arrows, then the pause before the first block"
# Fast: the first block enters 80 ticks (1.33 s) after the game starts.
xdotool key --delay 40 Return Down Down Right Right Tab
# Paused, the pointer is hidden; a late pause would show a block in column 5.
expect pause
# Where no picture is held, the next step waits for the program to have
# the keys before it.
mark_trace; keys Tab Escape; seen 27
point 20 20
expect title-4 --pointer 20 20
mark_trace; keys o; seen 111
keys L L L L L; expect options-level-6 --pointer 20 20
mark_trace; keys Escape; seen 27

echo "--- a game at level 6: blocks destroyed until a row is wiped, then Game Over"
keys Return
# The panels and the backdrop, whatever has entered the well already.
expect game-6 --pointer 20 20 --mask 197 2 441 479
seen=$(date +%s)
python3 "$here/full_run_play.py" "$window" --wipe --seconds 90 --seed-between "$started" "$seen" "$headless" || failures=$((failures + 1))
# The jingle played out, undisturbed by a grab of the window: seen in the capture.
python3 "$here/full_run_sound.py" "$work/capture.raw" --await-jingle || failures=$((failures + 1))
# The box and the level (the score and the gauge went with the play).
expect game-over --pointer 20 20 --only 190 160 450 250 --only 0 0 196 199 --only 72 236 130 279
keys Escape;  expect title-5 --pointer 20 20
keys Escape
if ! wait_until process_gone "$game_pid"; then
    echo "FAIL: Esc on the title screen did not end the program"; failures=$((failures + 1))
    kill -KILL "$game_pid"
fi
wait "$game_pid"; rc=$?
game_pid=""
if [ "$rc" -eq 0 ]; then echo "ok    exit code 0"; else
    echo "FAIL: exit code $rc; the program said:"; cat "$work/stdout" "$work/stderr"; failures=$((failures + 1)); fi

echo "--- the sound of the run"
[ -n "$keep" ] && cp "$work/capture.raw" "$keep/full_run.raw"
python3 "$here/full_run_sound.py" "$work/capture.raw" --destroys 1 --wipes 1 --jingle || failures=$((failures + 1))

[ "$failures" -eq 0 ] && echo "all good" || echo "$failures failures"
[ "$failures" -eq 0 ]
