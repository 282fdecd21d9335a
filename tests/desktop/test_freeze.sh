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
root="$(xwininfo -root | awk '/Window id/{print $4}')"

echo "--- focus lost, window unmapped"
t0=$(date +%s%N)
start_game -- --record "$work/rec" --dev-log "$work/log"
xdotool mousemove --window "$window" 1270 950
xdotool key space   # a game at level 1: blocks fall
sleep 2
xdotool windowfocus "$root"
# A busy machine may take a moment to see the focus go or come back: each
# look is taken again (up to three times) before it counts as failed. The
# frozen time only grows by that.
sleep 0.3
for _ in 1 2 3; do
    import -window "$window" "$work/a.png"
    sleep 1.5
    import -window "$window" "$work/b.png"
    same "$work/a.png" "$work/b.png" && break
done
same "$work/a.png" "$work/b.png"
check $? "without the focus the picture stands still"
xdotool windowfocus "$window"
for _ in 1 2 3; do
    sleep 1.5
    import -window "$window" "$work/c.png"
    same "$work/b.png" "$work/c.png" || break
done
same "$work/b.png" "$work/c.png"
check $((! $?)) "with the focus back the game goes on"
xdotool windowunmap "$window"
sleep 2.5
xdotool windowmap "$window"
sleep 0.2
xdotool windowfocus "$window"
sleep 1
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
xdotool mousemove --window "$window" 1270 950
xdotool key space
sleep 2
xdotool windowfocus "$root"
sleep 0.3
import -window "$window" "$work/d.png"
sleep 1.5
import -window "$window" "$work/e.png"
same "$work/d.png" "$work/e.png"
check $((! $?)) "with --keep-running the game plays on without the focus"
xdotool windowfocus "$window"
finish_game

[ "$failures" -eq 0 ] && echo "all good" || echo "$failures failures"
[ "$failures" -eq 0 ]
