#!/usr/bin/env bash
# The real window under Xvfb: it opens at 2x, shows the title screen exactly
# as the headless runner draws it, scales by whole multiples with black
# borders (--integer; test_scaling.sh measures the sharp scaling), maps the
# pointer through that at every size, keeps Alt+Enter to itself, stays within
# its largest size, and closing it ends the program with exit code 0.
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

# The reference: the title screen as the headless runner shows it.
printf 'wait 30\nshot %s/reference.png\nwait 1\n' "$work" >"$work/title.script"
"$headless" "$work/title.script" || { echo "FAIL: the headless runner failed"; exit 1; }

start_xvfb 1600x1200
start_game -- --integer --stats "$work/stats"

geometry() { xdotool getwindowgeometry "$window" | awk '/Geometry/{print $2}'; }
geometry_is() { [ "$(geometry)" = "$1" ]; }
# A move comes after the resize that --sync waited for: X keeps the order,
# so the program maps it through the new size.
pointer_at() {  # window coordinates -> expected screen pixel
    mark_trace
    xdotool mousemove --window "$window" "$1" "$2"
    expect_trace "pointer $3 $4"
}
shot_matches() {  # left top scale pointer_x pointer_y: grabbed until it matches
    python3 "$here/screen_compare.py" "$window" "$work/reference.png" "$@" || failures=$((failures + 1))
}

echo "--- 2x: the starting size on a 1600 x 1200 desktop"
[ "$(geometry)" = "1280x960" ] || { echo "FAIL: the window opened at $(geometry)"; failures=$((failures + 1)); }
# The pointer is still where the driver's reset put it: the middle.
shot_matches 0 0 2 320 240
pointer_at 200 300 100 150
pointer_at 203 305 101 152
pointer_at 1279 959 639 479
pointer_at 0 0 0 0
shot_matches 0 0 2 0 0

echo "--- 1x with borders: a 1000 x 700 window"
xdotool windowsize --sync "$window" 1000 700
pointer_at 500 400 320 290
shot_matches 180 110 1 320 290
pointer_at 180 110 0 0
pointer_at 819 589 639 479
pointer_at 50 650 0 479   # on the border: the pointer stops at the edge

echo "--- 2x with borders: a 1500 x 1100 window"
xdotool windowsize --sync "$window" 1500 1100
pointer_at 311 171 100 50
shot_matches 110 70 2 100 50

echo "--- hidden and shown again, the window shows the picture without the game drawing"
# Hidden for a moment of wall time, as a player minimising it would: nothing
# the program does can show while it is hidden.
xdotool windowunmap --sync "$window"; sleep 0.3
xdotool windowmap --sync "$window"; xdotool windowfocus "$window"
shot_matches 110 70 2 100 50

echo "--- Alt+Enter belongs to the window, not to the game"
mark_trace
xdotool key --window "$window" alt+Return
xdotool key --window "$window" alt+Return
trace_barrier   # no key: counted up to a pointer move traced after both
if since_mark | grep -q '^key 13$'; then
    echo "FAIL: Alt+Enter reached the game"; failures=$((failures + 1))
fi
kill -0 "$game_pid" 2>/dev/null || { echo "FAIL: the program ended"; exit 1; }

echo "--- larger than the largest window: asked back within 8192 a side, still drawing"
# asked for | what the window comes back as
cases=(
    "34464 34464|8192x8192"   # width x height x 4 past 4 GiB: the software framebuffer overflowed
    "65535 600|8192x600"
    "1000 40000|1000x8192"
)
for row in "${cases[@]}"; do
    IFS='|' read -r asked expected <<<"$row"
    # shellcheck disable=SC2086 # width and height
    xdotool windowsize "$window" $asked
    # The size the program asks back may come late on a busy machine.
    wait_until geometry_is "$expected"
    kill -0 "$game_pid" 2>/dev/null || { echo "FAIL: a window sized $asked ended the program"; exit 1; }
    [ "$(geometry)" = "$expected" ] || { echo "FAIL: sized $asked, the window is $(geometry), not $expected"; failures=$((failures + 1)); }
done
xdotool windowsize --sync "$window" 1000 700
pointer_at 500 400 320 290
shot_matches 180 110 1 320 290

echo "--- closing the window"
finish_game
cat "$work/stats" 2>/dev/null | tr '\n' ' '; echo
[ "$failures" -eq 0 ] && echo "all good" || echo "$failures failures"
[ "$failures" -eq 0 ]
