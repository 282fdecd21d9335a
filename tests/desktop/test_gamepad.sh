#!/usr/bin/env bash
# A virtual game controller through every screen of the real program in a
# real window: Y opens the instructions and A turns their pages, X opens the
# options and B closes them, A starts a game, the d-pad and the stick move
# (a held direction repeats), Start pauses and resumes, a pad unplugged while
# holding a direction leaves nothing held, one plugged in during play works,
# B ends the game and Back on the title screen ends the program with 0. In
# the options the left shoulder, a trigger and the right shoulder are S, D
# and L. The session is recorded, and the recording replays on the
# headless runner with the options the pad chose.
set -u
game="$1"
headless="$2"
player="$3"
here="$(cd "$(dirname "$0")" && pwd)"
work="$(mktemp -d)"
failures=0
# shellcheck source=xvfb.sh
. "$here/xvfb.sh"
trap 'exec 5>&-; cleanup' EXIT
require_tools xdotool import convert identify python3

printf '%s\n' 'wait 30' "shot $work/title.png" 'key I' 'wait 30' "shot $work/page1.png" \
    'key Enter' 'wait 10' 'key Enter' 'wait 10' 'key Enter' 'wait 30' 'key O' 'wait 30' "shot $work/options.png" \
    'wait 1' >"$work/refs.script"
"$headless" "$work/refs.script" || { echo "FAIL: the headless runner failed"; exit 1; }

start_xvfb 1600x1200
mkfifo "$work/pad"
game="$player"
start_game -- --record "$work/pad.rec" "$work/pad"
exec 5>"$work/pad"
# pad COMMAND: to the player, at a hand's pace (0.4 s apart); each step
# below waits for what it does.
pad() { echo "$*" >&5; sleep 0.4; }
# The player says on stderr when the machine has opened or closed the pad.
said_times() { [ "$(grep -c "^pad-player: $1\$" "$work/stderr")" -ge "$2" ]; }
shot_matches() {  # what
    python3 "$here/screen_compare.py" "$window" "$work/$1.png" 0 0 2 320 240 >/dev/null &&
        echo "ok    $1 as the headless runner draws it" || { echo "FAIL: the $1 differs"; failures=$((failures + 1)); }
}
step() {  # trace-line pad-command...
    local want="$1"; shift
    mark_trace
    pad "$@"
    expect_trace "$want" && echo "ok    $* -> $want"
}

pad plug
await "the pad to be opened" said_times "plugged in" 1
shot_matches title
step "key 73" press y;  shot_matches page1
step "key 13" press a
step "key 13" press a
step "key 13" press a;  shot_matches title
step "key 79" press x;  shot_matches options
step "key 83" press leftshoulder                 # S: sound off
step "key 68" axis righttrigger 30000            # D: falling blocks may be destroyed
pad axis righttrigger 0
step "key 76" press rightshoulder                # L: level 2
step "key 27" press b;  shot_matches title
step "key 13" press a   # a game
step "ext 77" press dpright
step "ext 80" axis lefty 30000
pad axis lefty 0
step "ext 75" axis leftx -30000
pad axis leftx 0

echo "--- a held direction repeats"
mark_trace
pad down dpup; sleep 1.5; pad up dpup   # held for a measured time
trace_barrier   # the repeats counted up to a pointer move traced after the release
count=$(since_mark | grep -c '^ext 72$')
[ "$count" -ge 5 ] && echo "ok    up held 1.9 s: $count codes" || { echo "FAIL: up held gave $count codes"; failures=$((failures + 1)); }

step "key 9" press start  # paused
step "key 9" press start  # and on again

echo "--- unplugged while holding a direction: nothing stays held"
# Counted from the moment the program has closed the pad: until then the
# held direction may still repeat (the first repeat comes 0.5 s after the
# press, then every 33 ms). Left held, it would repeat some 45 times in the
# 1.5 s of wall time given it, counted up to a pointer move traced after.
mark_trace
pad down dpleft
expect_trace "ext 75"
pad unplug
await "the program to close the unplugged pad" said_times unplugged 1
mark_trace
sleep 1.5
trace_barrier
count=$(since_mark | grep -c '^ext 75$')
[ "$count" -eq 0 ] && echo "ok    no repeats after unplugging" || { echo "FAIL: $count repeats after unplugging"; failures=$((failures + 1)); }
pad plug
await "the pad to be opened again" said_times "plugged in" 2
step "ext 77" press dpright

step "key 27" press b     # the game ends
step "key 27" press back  # and so does the program
if ! wait_until process_gone "$game_pid"; then
    echo "FAIL: Back on the title screen did not end the program"; failures=$((failures + 1))
else
    wait "$game_pid"; rc=$?
    [ "$rc" -eq 0 ] && echo "ok    the program ended with 0" || { echo "FAIL: exit code $rc"; failures=$((failures + 1)); }
fi
game_pid=""

echo "--- the recording replays with the pad's keys"
# The recording's own end is the program's; a state dump just before it
# shows what the pad chose.
grep -v '^close' "$work/pad.rec" >"$work/replay.script"
echo "state $work/replayed.json" >>"$work/replay.script"
if "$headless" "$work/replay.script" >/dev/null 2>"$work/replay.err"; then
    options=$(python3 -c "import json, sys; s = json.load(open(sys.argv[1])); print(s['sound_on'], s['destroy_falling'], s['start_level'])" "$work/replayed.json")
    [ "$options" = "0 1 2" ] && echo "ok    replayed: sound off, destroy falling on, level 2" ||
        { echo "FAIL: replayed options $options"; failures=$((failures + 1)); }
else
    echo "FAIL: the recording does not replay: $(cat "$work/replay.err")"; failures=$((failures + 1))
fi
[ "$failures" -eq 0 ] && echo "all good" || echo "$failures failures"
[ "$failures" -eq 0 ]
