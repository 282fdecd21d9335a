#!/usr/bin/env bash
# A session played in the real window under Xvfb and recorded (--record):
# the title screen, the instructions, the options dialog, a game with arrows
# and a pause left with Esc, a game at level 6 with destroys to Game Over,
# back to the title, the window closed. veklija-headless runs the recording:
# its developer log (every presented frame's hash and every speaker change,
# in virtual time) must equal the desktop's line for line, and the desktop's
# last picture must equal the headless shot at the recording's end. The
# capture through SDL's disk audio driver must start every sound where the
# log puts it, within 1 ms. All of it twice: once on a quiet machine, once
# with every core kept busy. Then a recording cut off by SIGKILL replays up to
# the cut, and --replay shows the same frames as the headless run.
set -u
game="$1"
headless="$2"
here="$(cd "$(dirname "$0")" && pwd)"
work="$(mktemp -d)"
failures=0
# shellcheck source=xvfb.sh
. "$here/xvfb.sh"
busy_pids=()
stop_busy() { for p in ${busy_pids[@]+"${busy_pids[@]}"}; do kill "$p" 2>/dev/null; done; busy_pids=(); }
trap 'stop_busy; cleanup' EXIT
require_tools xdotool import convert identify python3

start_xvfb 1600x1200
check() {  # OK WHAT
    if [ "$1" -eq 0 ]; then echo "ok    $2"; else echo "FAIL  $2"; failures=$((failures + 1)); fi
}

# Compares the desktop's last picture with the headless shot at the
# recording's end, the pointer's box aside.
same_picture() {  # GRAB.png SHOT.png X Y
    (cd "$here" && python3 -c '
import sys
from full_run_screen import Picture, compare, size, rgb
grab, shot, px, py = sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4])
w, h = size(grab)
problems = compare(Picture(w, h, rgb(grab)), shot, [], [(px - 1, py - 1, px + 12, py + 17)])
for p in problems: print("      " + p)
sys.exit(1 if problems else 0)' "$@")
}
# The window grabbed (to GRAB.png) until it shows the arrow's tip at X,Y
# (black, white inside it): a move of the pointer is traced before it is drawn.
shows_pointer_at() {  # GRAB.png X Y
    (cd "$here" && python3 -c '
import sys
from full_run_screen import Picture, grab
p, x, y = Picture(*grab(sys.argv[1], sys.argv[2])), int(sys.argv[3]), int(sys.argv[4])
sys.exit(0 if p.pixel(x, y) == b"\0\0\0" and p.pixel(x + 1, y + 3) == b"\xff\xff\xff" else 1)' "$window" "$@")
}

# Same log lines before a virtual time (all when none given).
same_log() {  # A B [BEFORE_US]
    local before="${3:-}"
    if [ -n "$before" ]; then
        diff <(awk -v u="$before" '$2 < u' "$1") <(awk -v u="$before" '$2 < u' "$2") >"$work/log.diff"
    else
        diff "$1" "$2" >"$work/log.diff"
    fi
    local rc=$?
    [ $rc -ne 0 ] && head -5 "$work/log.diff" | sed 's/^/      /'
    return $rc
}

session() {  # NAME: plays the session, recording it to $work/NAME.*
    local name="$1"
    start_game SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$work/$name.raw" -- \
        --record "$work/$name.rec" --dev-log "$work/$name.log" --stats "$work/$name.stats"
    find_picture
    # Each step waits for the program to have the keys before it (seen).
    point 20 20
    mark_trace; keys i space; seen 32; click 20 20; mark_trace; keys x; seen 120
    mark_trace; keys o l; seen 108; click 380 335; point 20 20; mark_trace; keys Escape; seen 27
    # A game at level 3: arrows, a pause and out, at a player's pace: half a
    # second paused, a second of play.
    mark_trace; xdotool key --delay 40 Return Down Down Right Right Tab; seen 9
    sleep 0.5
    mark_trace; keys Tab; seen 9
    sleep 1
    mark_trace; keys Left Up Escape; seen 27
    point 20 20
    mark_trace; keys o L L L L L L L; seen 76; mark_trace; keys Escape; seen 27
    # The game of full_run_play.py, which waits for the game's screen.
    mark_trace; keys Return; seen 13
    python3 "$here/full_run_play.py" "$window" --destroys 3 --seconds 90 >"$work/$name.play" ||
        { cat "$work/$name.play"; failures=$((failures + 1)); }
    python3 "$here/full_run_sound.py" "$work/$name.raw" --await-jingle || failures=$((failures + 1))
    mark_trace; keys Escape; seen 27
    point 30 40
    await "the pointer drawn at 30,40" shows_pointer_at "$work/$name.png" 30 40
    finish_game
    cp "$work/$name.rec" "$work/$name.replay"
    echo "shot $work/$name.end.png" >>"$work/$name.replay"
    "$headless" --dev-log "$work/$name.hlog" "$work/$name.replay" 2>"$work/$name.herr"
    check $? "$name: veklija-headless runs the recording ($(grep -c '' "$work/$name.rec") lines)"
    same_log "$work/$name.log" "$work/$name.hlog"
    check $? "$name: the same $(grep -c '^frame' "$work/$name.log") frames and $(grep -c '^tone' "$work/$name.log") speaker changes at the same virtual times"
    same_picture "$work/$name.png" "$work/$name.end.png" 30 40
    check $? "$name: the desktop's last picture equals the headless shot at the recording's end"
    python3 "$here/sound_vs_log.py" "$work/$name.raw" "$work/$name.log" || failures=$((failures + 1))
    python3 "$here/full_run_sound.py" "$work/$name.raw" --destroys 3 --jingle >"$work/$name.sound" ||
        { cat "$work/$name.sound"; failures=$((failures + 1)); }
    grep -E '^(tick_rate_hz|ticks_skipped|lag_|input_delay|presents)' "$work/$name.stats" | tr '\n' ' ' | sed 's/^/      /'; echo
}

echo "--- a quiet machine"
session quiet

echo "--- every core busy"
for _ in $(seq 1 "$(nproc)"); do (while :; do :; done) & busy_pids+=($!); done
session loaded
stop_busy

echo "--- a recording cut off by SIGKILL"
start_game -- --record "$work/cut.rec" --dev-log "$work/cut.log"
find_picture
point 20 20
mark_trace; keys o l Escape; seen 27
mark_trace; xdotool key --delay 40 Return Down Right Right; expect_trace "ext 77"
sleep 3   # seconds of play on the wall, of which the recording must keep the last
kill -KILL "$game_pid"; wait "$game_pid" 2>/dev/null; game_pid=""
# What a cut recording promises: every input before its last `at` moment
# (the recorder writes one and flushes at least once a second of play).
# Inputs at that very moment may have been lost with the unflushed rest, and
# its headless run closes the window there, before the program presents or
# sounds anything at it; so the two runs agree on what came strictly before
# it. Whether the desktop had logged a frame at that moment is where the
# kill landed. The desktop's own log was cut as well (also flushed once a
# second, perhaps in the middle of a line): it holds what came before the
# moment of its last whole line.
last_at=$(awk '$1 == "at" { t = $2 } END { print t }' "$work/cut.rec")
log_end=$(python3 -c '
import sys
lines = open(sys.argv[1], "rb").read().split(b"\n")[:-1]   # whole lines only
open(sys.argv[2], "wb").write(b"".join(line + b"\n" for line in lines))
print(lines[-1].split()[1].decode() if lines else 0)' "$work/cut.log" "$work/cut.whole.log")
before=$((last_at < log_end ? last_at : log_end))
"$headless" --dev-log "$work/cut.hlog" "$work/cut.rec" 2>/dev/null
check $? "the cut recording runs ($(grep -c '' "$work/cut.rec") lines, up to $last_at us; the desktop's log to $log_end us)"
same_log "$work/cut.whole.log" "$work/cut.hlog" "$before"
same=$?
compared=$(awk -v u="$before" '$1 == "frame" && $2 < u' "$work/cut.whole.log" | wc -l)
check $same "before $before us the headless run shows the desktop's frames ($compared)"
# Kept at least once a second: of the 4 s played the recording holds 2 s
# or more, and it ends no more than a second (and the frame the kill may
# have caught between the log's flush and the recorder's) before the log.
[ "$last_at" -ge 2000000 ] && [ $((last_at + 1000000 + 16667)) -ge "$log_end" ] && [ "$compared" -gt 0 ]
check $? "the cut recording holds the last seconds"

echo "--- --replay shows the headless run's frames"
"$headless" --dev-log "$work/cut.rlog" "$work/cut.rec" 2>/dev/null
start_game -- --replay "$work/cut.rec" --dev-log "$work/replay.log"
wait_until process_gone "$game_pid" || { echo "FAIL  the replay did not end"; kill -KILL "$game_pid"; failures=$((failures + 1)); }
wait "$game_pid"; check $? "the replay ends by itself with 0"
game_pid=""
same_log "$work/replay.log" "$work/cut.rlog"
check $? "the replay in the window presented the same $(grep -c '^frame' "$work/replay.log") frames"

[ "$failures" -eq 0 ] && echo "all good" || echo "$failures failures"
[ "$failures" -eq 0 ]
