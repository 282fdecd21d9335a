#!/usr/bin/env bash
# A game in play stands still while its window has lost the focus it had
# and while the window is unmapped (what a window manager does to a
# minimised window): the picture does not change, the PC's clock does not
# count the frozen time, and the game goes on from the same moment; the
# recording of it still replays exactly. With --keep-running the game plays
# on without the focus.
set -u
game="$1"
headless="$2"
here="$(cd "$(dirname "$0")" && pwd)"
work="$(mktemp -d)"
failures=0
# shellcheck source=xvfb.sh
. "$here/xvfb.sh"
trap cleanup EXIT
require_tools xdotool xwininfo import compare python3

start_xvfb 1600x1200
check() {  # OK WHAT
    if [ "$1" -eq 0 ]; then echo "ok    $2"; else echo "FAIL  $2"; failures=$((failures + 1)); fi
}
same() { [ "$(compare -metric AE "$1" "$2" null: 2>&1)" = "0" ]; }
grab() { import -window "$window" "$work/$1.png"; }
# Standing still: two grabs 1.5 s of wall time apart are the same (a.png,
# b.png). A busy machine may take a moment to see the focus go: waited for.
stands_still() { grab a; sleep 1.5; grab b; same "$work/a.png" "$work/b.png"; }
# Going on: a grab differs from NAME.png (into c.png).
moves_on_from() { grab c; ! same "$work/$1.png" "$work/c.png"; }
# A game in play for two seconds of wall time: blocks have entered the well.
start_play() {
    xdotool mousemove --window "$window" 1270 950
    mark_trace
    xdotool key space   # a game at level 1: blocks fall
    expect_trace "key 32"
    sleep 2
}
root="$(xwininfo -root | awk '/Window id/{print $4}')"

echo "--- focus lost, window unmapped"
t0=$(date +%s%N)
start_game -- --record "$work/rec" --dev-log "$work/log"
start_play
xdotool windowfocus "$root"
# The frozen time only grows by the wait.
wait_until stands_still
check $? "without the focus the picture stands still"
xdotool windowfocus "$window"
wait_until moves_on_from b
check $? "with the focus back the game goes on"
xdotool windowunmap --sync "$window"
sleep 2.5   # unmapped for wall time the PC's clock must not count
xdotool windowmap --sync "$window"
xdotool windowfocus "$window"
grab d
wait_until moves_on_from d
check $? "shown again, the game goes on"
finish_game
t1=$(date +%s%N)
wall_ms=$(((t1 - t0) / 1000000))
virtual_ms=$(($(awk '$1 == "at" { t = $2 } END { print t }' "$work/rec") / 1000))
[ "$virtual_ms" -lt $((wall_ms - 3000)) ]
check $? "the PC's clock counted ${virtual_ms} ms of ${wall_ms} ms on the wall (4.3 s frozen or more)"
"$headless" --dev-log "$work/hlog" "$work/rec" 2>/dev/null && diff -q "$work/log" "$work/hlog" >/dev/null
check $? "the recording replays to the same $(grep -c '^frame' "$work/log") frames"

echo "--- --keep-running"
start_game -- --keep-running
start_play
xdotool windowfocus "$root"
# Without the focus for wall time past the moment a game that freezes would
# have stood still (the first part: at once); then it must still move.
sleep 1.5
grab d
wait_until moves_on_from d
check $? "with --keep-running the game plays on without the focus"
xdotool windowfocus "$window"
finish_game

[ "$failures" -eq 0 ] && echo "all good" || echo "$failures failures"
[ "$failures" -eq 0 ]
