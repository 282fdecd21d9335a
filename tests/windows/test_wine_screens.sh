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
# shellcheck source=../desktop/xvfb.sh
. "$desktop/xvfb.sh"
# shellcheck source=windows.sh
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
shot $work/page2.png
click 300 200
wait 20
shot $work/page3.png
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
wine_wait "the window at 2x (1280x960; it is $(window_size "$window"))" window_sized "$window" 1280x960

same_screen() {  # NAME POINTER_X POINTER_Y: grabbed again until it is (screen_compare.py)
    if python3 "$desktop/screen_compare.py" "$window" "$work/$1.png" 0 0 2 "$2" "$3" "$wine_wait_s" >"$work/$1.compare"; then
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
same_screen page2 100 150
# The click once the pointer is there; the button held as a hand holds it.
mark_trace
xdotool mousemove --window "$window" 601 401
expect_trace "pointer 300 200"
mark_trace
xdotool mousedown 1; sleep 0.08; xdotool mouseup 1
expect_trace "buttons 1" && echo "ok    a click reached the game"
same_screen page3 300 200
press Return "key 13"
same_screen title 300 200
press o "key 111"
same_screen options 300 200
press Escape "key 27"
same_screen title 300 200
press Escape "key 27"
rc=0
if ! wine_wait "the program to end after Esc on the title screen" process_gone "$game_pid"; then
    echo "FAIL  Esc on the title screen did not end the program"; kill -KILL "$game_pid"
else
    wait "$game_pid"; rc=$?
    [ "$rc" -eq 0 ] && echo "ok    Esc on the title screen ends it with exit code 0" ||
        { echo "FAIL  exit code $rc after Esc on the title screen"; cat "$work/stdout" "$work/stderr"; failures=$((failures + 1)); }
fi
game_pid=""

[ "$failures" -eq 0 ] || { echo "$failures check(s) failed"; exit 1; }
echo "all checks passed"
