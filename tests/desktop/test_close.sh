#!/usr/bin/env bash
# Closing the window every way a desktop does ends the program at once with
# exit code 0: the window manager's close (WM_DELETE_WINDOW), again and again
# while every core is busy, when an X error from the window just destroyed
# may still be on its way; and another client destroying the window outright
# (XDestroyWindow), which SDL itself never reports.
set -u
game="$1"
here="$(cd "$(dirname "$0")" && pwd)"
work="$(mktemp -d)"
failures=0
# shellcheck source=xvfb.sh
. "$here/xvfb.sh"
burners=()
stop_burners() { for p in ${burners[@]+"${burners[@]}"}; do kill "$p" 2>/dev/null; done; burners=(); }
trap 'stop_burners; cleanup' EXIT
require_tools xdotool python3
start_xvfb 1024x768

# ends_within SECONDS WHAT: the program must be gone in time, with 0. The
# time is what is tested: polled every 50 ms up to it.
ends_within() {
    local rc=0
    for _ in $(seq 1 $(($1 * 20))); do kill -0 "$game_pid" 2>/dev/null || break; sleep 0.05; done
    if kill -0 "$game_pid" 2>/dev/null; then
        echo "FAIL: $2: the program was still running after $1 s"; kill -KILL "$game_pid"; failures=$((failures + 1))
    fi
    wait "$game_pid"; rc=$?
    game_pid=""
    if [ "$rc" -ne 0 ]; then
        echo "FAIL: $2: exit code $rc; the program said:"; grep -v '^ALSA' "$work/stderr"; failures=$((failures + 1))
        return 1
    fi
    return 0
}

echo "--- the window manager's close, 20 times with every core busy"
for _ in $(seq 1 "$(nproc)"); do (while :; do :; done) & burners+=($!); done
closed=0
for i in $(seq 1 20); do
    start_game
    python3 "$here/close_window.py" "$window"
    ends_within 5 "close $i" && closed=$((closed + 1))
done
stop_burners
echo "ok    $closed of 20 closes ended with 0"

echo "--- another client destroys the window"
# where | what the player did first, as KEY=CODE
cases=(
    "on the title screen|"
    "in play|x=120"
    "in the pause|x=120 Tab=9"
)
for row in "${cases[@]}"; do
    IFS='|' read -r where keys <<<"$row"
    start_game
    # Each key traced before the next: the game has it before the window
    # goes (what the program does comes in the order it arrived).
    for k in $keys; do mark_trace; xdotool key "${k%=*}"; expect_trace "key ${k#*=}"; done
    xdotool windowclose "$window"
    ends_within 1 "destroyed $where" && echo "ok    destroyed $where: exit code 0"
done

[ "$failures" -eq 0 ] && echo "all good" || echo "$failures failures"
[ "$failures" -eq 0 ]
