#!/usr/bin/env bash
# veklija.exe from the zip, under Wine in Xvfb: the title screen, the first
# instructions page (key I) and the options dialog (key O) equal, pixel for
# pixel, the Linux headless runner's shots after the same input; the keys
# and a click reach the game as DOS codes and a button; Esc on the title
# screen ends it with exit code 0.
#   test_wine_screens.sh ZIP LINUX_HEADLESS BUILD_WINDOWS_DIR [LINUX_GAME]
set -u
zip="$1"
headless="$(realpath "$2")"
windows_tests="$(cd "$(dirname "$0")" && pwd)"
here="$windows_tests/../desktop"   # for xvfb.sh's helpers
desktop="$here"
work="$(mktemp -d)"
failures=0
. "$desktop/xvfb.sh"
. "$windows_tests/windows.sh"
trap 'cleanup; stop_wine' EXIT
require_tools xdotool import convert identify python3
unpack_zip "$zip"

# The references: the same input to the Linux headless runner.
cat >"$work/screens.script" <<SCRIPT
wait 30
shot $work/title.png
key i
wait 30
shot $work/page1.png
key Space
wait 20
click 300 200
wait 20
key Enter
wait 30
key o
wait 30
shot $work/options.png
key Esc
wait 30
key Esc
wait 30
SCRIPT
"$headless" "$work/screens.script" || { echo "FAIL: the headless runner failed"; exit 1; }

start_xvfb 1600x1200
start_wine "$3"
game="$windows_game"
launcher=(wine)
start_game
size="$(xdotool getwindowgeometry "$window" | awk '/Geometry/ { print $2 }')"
[ "$size" = "1280x960" ] || { echo "FAIL: the window opened at $size, not 2x"; failures=$((failures + 1)); }

same_screen() {  # NAME POINTER_X POINTER_Y
    if python3 "$desktop/screen_compare.py" "$window" "$work/$1.png" 0 0 2 "$2" "$3" 5 >"$work/$1.compare"; then
        echo "ok    $1: the window shows the headless runner's shot"
    else
        echo "FAIL  $1: the window differs from the headless runner's shot"; sed 's/^/      /' "$work/$1.compare" | head -5
        failures=$((failures + 1))
    fi
}
press() {  # KEY TRACE_LINE
    mark_trace
    xdotool key --window "$window" "$1"
    expect_trace "$2" && echo "ok    $1 reached the game as '$2'"
}

mark_trace
xdotool mousemove --window "$window" 201 301
expect_trace "pointer 100 150" && echo "ok    the pointer reaches the game through Wine's window"
same_screen title 100 150
press i "key 105"
same_screen page1 100 150
press space "key 32"
sleep 0.3
mark_trace
xdotool mousemove --window "$window" 601 401; sleep 0.2
xdotool mousedown 1; sleep 0.08; xdotool mouseup 1
expect_trace "buttons 1" && echo "ok    a click reached the game"
press Return "key 13"
sleep 0.3
press o "key 111"
same_screen options 300 200
press Escape "key 27"
sleep 0.5
press Escape "key 27"
rc=0
for _ in $(seq 1 50); do kill -0 "$game_pid" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$game_pid" 2>/dev/null; then
    echo "FAIL  Esc on the title screen did not end the program"; kill -KILL "$game_pid"; failures=$((failures + 1))
else
    wait "$game_pid"; rc=$?
    [ "$rc" -eq 0 ] && echo "ok    Esc on the title screen ends it with exit code 0" ||
        { echo "FAIL  exit code $rc after Esc on the title screen"; cat "$work/stdout" "$work/stderr"; failures=$((failures + 1)); }
fi
game_pid=""

[ "$failures" -eq 0 ] || { echo "$failures check(s) failed"; exit 1; }
echo "all checks passed"
