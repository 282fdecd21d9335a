#!/usr/bin/env bash
# A run with the sound turned off in the options dialog: a game at level 6 in
# the real window under Xvfb, blocks destroyed by a click, Space and Enter,
# played to Game Over and out with Esc (exit code 0); the capture of SDL's
# disk audio driver must be silent from start to end. The screens are held
# against the headless runner's shots of the same steps (full_run/sound_off.txt).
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

mkdir -p "$work/ref"
(cd "$work/ref" && "$headless" "$here/full_run/sound_off.txt") || { echo "FAIL: the headless runner failed"; exit 1; }

start_xvfb 1600x1200
# The game seeds its blocks from the PC's time of day, which runs with the
# virtual clock: from the program's start, and behind the wall by whatever
# lag a busy machine made it drop. So the seed lies between the program's
# start and the moment the game is seen to have begun.
started=$(date +%s)
start_game SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$work/capture.raw"
find_picture
expect() {  # NAME [compare options]: the window shows the headless runner's NAME.png
    local name="$1"; shift
    python3 "$here/full_run_screen.py" expect "$window" "$work/ref/$name.png" ${keep:+--keep "$keep"} "$@" ||
        failures=$((failures + 1))
}

echo "--- sound off, level 6"
point 20 20
mark_trace; keys o; seen 111
keys S L L L L L; expect options-silent --pointer 20 20
mark_trace; keys Escape; seen 27
keys Return
expect game-6 --pointer 20 20 --mask 197 2 441 479
seen=$(date +%s)
echo "--- three blocks destroyed, then Game Over"
# Once every column has a block the window is grabbed: the game seeds its
# random generator from the clock, so the blocks tell the seed, and the
# headless game with that seed must show the same screen at some frame.
python3 "$here/full_run_play.py" "$window" --destroys 3 --seconds 90 --seed-between "$started" "$seen" "$headless" \
    --grab "$work/in-play" || failures=$((failures + 1))
# The box is up (full_run_play.py saw it): the keys waiting before it are
# gone, and the program draws it only as it waits out the silent pause in
# place of the jingle, so Space now is the one that ends that wait.
expect game-over --pointer 20 20 --only 190 160 450 250 --only 0 0 196 199 --only 72 236 130 279
keys space;  expect title --pointer 20 20
keys Escape
if ! wait_until process_gone "$game_pid"; then
    echo "FAIL: Esc on the title screen did not end the program"; failures=$((failures + 1))
    kill -KILL "$game_pid"
fi
wait "$game_pid"; rc=$?
game_pid=""
if [ "$rc" -eq 0 ]; then echo "ok    exit code 0"; else
    echo "FAIL: exit code $rc; the program said:"; cat "$work/stdout" "$work/stderr"; failures=$((failures + 1)); fi

echo "--- the game in play against the headless game"
[ -n "$keep" ] && mkdir -p "$keep" && cp "$work/in-play.png" "$keep/"
python3 "$here/full_run_match.py" "$headless" "$here/full_run/sound_off.txt" "$work/in-play" --pointer 20 20 ||
    failures=$((failures + 1))

echo "--- the capture"
python3 "$here/full_run_sound.py" "$work/capture.raw" --silent || failures=$((failures + 1))
[ "$failures" -eq 0 ] && echo "all good" || echo "$failures failures"
[ "$failures" -eq 0 ]
