#!/usr/bin/env bash
# Real X input (xdotool) reaching the game as DOS key codes and mouse
# buttons; an arrow in play warps the host pointer onto the cursor's cell;
# a button held when the window loses focus is let go.
set -u
game="$1"
here="$(cd "$(dirname "$0")" && pwd)"
work="$(mktemp -d)"
failures=0
# shellcheck source=xvfb.sh
. "$here/xvfb.sh"
trap cleanup EXIT
require_tools xdotool xwininfo python3

start_xvfb 1600x1200
start_game
pointer_traced() { since_mark | grep -q '^pointer '; }
mark_trace
xdotool mousemove --window "$window" 1000 900
expect_trace "pointer 500 450"

# Each xdotool key and the codes the program must queue for it. The first
# key leaves the title screen for a game; in play only arrows, Enter, Space,
# Tab and Esc do anything, and Esc comes last.
cases=(
    "x|key 120"
    "a|key 97"        "shift+a|key 65"
    "Caps_Lock b|key 66"   "shift+b|key 98"   "Caps_Lock|"
    "1|key 49"        "exclam|key 33"     "at|key 64"     "bracketleft|key 91"
    "ctrl+c|key 3"    "ctrl+z|key 26"     "BackSpace|key 8"   "alt+x|ext 45"
    "F1|ext 59"       "F10|ext 68"        "Home|ext 71"   "End|ext 79"
    "Prior|ext 73"    "Next|ext 81"       "Insert|ext 82" "Delete|ext 83"
    "KP_Home|ext 71"  "KP_Down|ext 80"    "KP_Delete|ext 83"
    "Up|ext 72"       "Down|ext 80"       "Right|ext 77"  "Left|ext 75"
    "KP_Enter|key 13" "Return|key 13"     "space|key 32"
    "Tab|key 9"       "z|key 122"
)
echo "--- keys"
for c in "${cases[@]}"; do
    keys="${c%%|*}"
    want="${c#*|}"
    mark_trace
    # shellcheck disable=SC2086
    xdotool key --delay 40 $keys
    [ -n "$want" ] && expect_trace "$want" && echo "ok    $keys -> $want"
done
# Every key is traced, kept or dropped, in order: with the last one seen,
# all of them have been.
if grep -q '^drop ' "$work/trace"; then echo "FAIL: keys were dropped"; failures=$((failures + 1)); fi

echo "--- a burst of 20 keys: the buffer keeps the first 15, drops only newer ones"
mark_trace
xdotool type --delay 0 abcdefghijklmnopqrst
# Each of the 20 is traced, kept or dropped; a busy machine takes a while.
burst_traced() { [ "$(since_mark | grep -cE '^(drop )?key')" -ge 20 ]; }
wait_until burst_traced
burst="$(since_mark | grep -E '^(drop )?key' | tr '\n' ',')"
kept="$(tr ',' '\n' <<<"$burst" | grep '^key' | head -15 | awk '{printf "%c", $2}')"
total="$(tr ',' '\n' <<<"$burst" | grep -c 'key')"
if [ "$kept" = "abcdefghijklmno" ] && [ "$total" -eq 20 ]; then
    echo "ok    $(grep -o 'drop' <<<"$burst" | wc -l) of 20 dropped, the first 15 kept"
else
    echo "FAIL: the burst gave $burst"; failures=$((failures + 1))
fi
# Leave play and start again, so the next checks begin from a fresh game.
mark_trace; xdotool key Escape; expect_trace "key 27"
mark_trace; xdotool key x; expect_trace "key 120"

echo "--- an arrow in play puts the host pointer on the cursor's cell"
mark_trace
xdotool key Up
# The program warps the host pointer as it moves its own: wait until the
# two agree.
eval "$(xdotool getwindowgeometry --shell "$window" | sed 's/^/W/')"
pointers_agree() {
    moved="$(since_mark | grep '^pointer' | tail -1)"
    read -r _ gx gy <<<"$moved"
    eval "$(xdotool getmouselocation --shell)"
    [ -n "$moved" ] && [ $(((X - WX) / 2)) -eq "$gx" ] && [ $(((Y - WY) / 2)) -eq "$gy" ]
}
wait_until pointers_agree
if [ -z "$moved" ]; then
    echo "FAIL: the pointer did not follow the cursor"; failures=$((failures + 1))
elif [ $(((X - WX) / 2)) -ne "$gx" ] || [ $(((Y - WY) / 2)) -ne "$gy" ]; then
    echo "FAIL: host pointer at $((X - WX)),$((Y - WY)) in the window, game pointer at $gx,$gy"
    failures=$((failures + 1))
else
    echo "ok    game pointer $gx,$gy, host pointer $((X - WX)),$((Y - WY)) in the 2x window"
fi

echo "--- a pointer parked outside the window is not moved by an arrow"
xdotool mousemove 1500 1100
mark_trace
xdotool key Down; expect_trace "ext 80"
# Not moved: counted up to a pause after it. The game moves its cursor (and
# the program would warp the host pointer) before it takes the Tab and
# draws the pause's box.
xdotool key Tab; await "the pause's box" screen_shows box
eval "$(xdotool getmouselocation --shell)"
if [ "$X" -eq 1500 ] && [ "$Y" -eq 1100 ]; then echo "ok    host pointer still at 1500,1100"; else
    echo "FAIL: the host pointer was moved to $X,$Y"; failures=$((failures + 1)); fi
echo "--- and back over the window, the next arrow moves it again"
xdotool key Tab; await "the pause to end" eval '! screen_shows box'
mark_trace
xdotool mousemove --window "$window" 1000 900
await "the pointer's move over the window to be traced" pointer_traced
mark_trace
xdotool key Down; expect_trace "ext 80"
host_pointer_moved() {
    eval "$(xdotool getmouselocation --shell)"
    [ "$X" -ne 1000 ] || [ "$Y" -ne 900 ]
}
wait_until host_pointer_moved
if [ "$X" -ne 1000 ] || [ "$Y" -ne 900 ]; then echo "ok    host pointer moved to $X,$Y"; else
    echo "FAIL: the host pointer stayed at $X,$Y"; failures=$((failures + 1)); fi

echo "--- buttons"
mark_trace
xdotool mousemove --window "$window" 1270 950   # off the well: a click there does nothing
await "the pointer's move off the well to be traced" pointer_traced
for b in "1 1" "3 2" "2 4"; do
    read -r xbutton bit <<<"$b"
    mark_trace
    xdotool mousedown "$xbutton"; expect_trace "buttons $bit" && echo "ok    button $xbutton down -> $bit"
    mark_trace
    xdotool mouseup "$xbutton"; expect_trace "buttons 0" && echo "ok    button $xbutton up -> 0"
done

echo "--- a button held while the window loses focus is let go"
# The game stands still without the focus; it gets the release as it resumes.
mark_trace
xdotool mousedown 1; expect_trace "buttons 1"
mark_trace
xdotool windowfocus "$(xwininfo -root | awk '/Window id/{print $4}')"
# The focus away for a moment of wall time: the program tells nothing of
# losing it; the release it gets comes as it resumes.
sleep 0.3
xdotool mouseup 1
xdotool windowfocus "$window"
expect_trace "buttons 0" && echo "ok    released on focus loss"

echo "--- a held key repeats as the host repeats it"
mark_trace
xdotool keydown Left; sleep 1.5; xdotool keyup Left   # held for a measured time
trace_barrier   # the repeats counted up to a pointer move traced after the release
repeats=$(since_mark | grep -c '^ext 75$')
if [ "$repeats" -ge 5 ]; then echo "ok    Left held 1.5 s: $repeats codes"; else
    echo "FAIL: Left held 1.5 s gave $repeats codes"; failures=$((failures + 1)); fi

echo "--- Esc ends the game, closing the window ends the program"
mark_trace
xdotool key Escape; expect_trace "key 27"
finish_game
[ "$failures" -eq 0 ] && echo "all good" || echo "$failures failures"
[ "$failures" -eq 0 ]
