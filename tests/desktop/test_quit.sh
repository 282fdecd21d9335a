#!/usr/bin/env bash
# Leaving: SIGTERM, SIGINT or SIGHUP (the terminal closed) ends the program at
# once, with exit code 0, from whatever it waits in; without a display it says it needs VGA and exits 1.
set -u
game="$1"
here="$(cd "$(dirname "$0")" && pwd)"
work="$(mktemp -d)"
failures=0
# shellcheck source=xvfb.sh
. "$here/xvfb.sh"
trap cleanup EXIT
require_tools xdotool python3
# Background jobs keep SIGINT as it was, so that it can be sent to them.
set -m
# A signal ignored when this script started stays ignored in every child the
# shell starts (as under a harness that runs us in the background); the game
# is started through a launcher that gives SIGINT back its default.
launcher=(python3 -c 'import os, signal, sys
signal.signal(signal.SIGINT, signal.SIG_DFL)
os.execvp(sys.argv[1], sys.argv[1:])')

echo "--- no display"
mkdir -p "$work/runtime"
out="$(env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER XDG_RUNTIME_DIR="$work/runtime" \
    timeout 10 "$game" 2>/dev/null)"
rc=$?
if [ "$out" = "Graphics Init Failure. This program requires VGA." ] && [ $rc -eq 1 ]; then
    echo "ok    \"$out\", exit code 1"
else
    echo "FAIL: without a display: \"$out\", exit code $rc"; failures=$((failures + 1))
fi

start_xvfb 1024x768

ends_by() {  # SIGNAL WHERE: the program must end within half a second with 0 (polled every 10 ms)
    local t0 t1 rc
    t0=$(date +%s%N)
    kill -"$1" "$game_pid"
    for _ in $(seq 1 50); do kill -0 "$game_pid" 2>/dev/null || break; sleep 0.01; done
    t1=$(date +%s%N)
    if kill -0 "$game_pid" 2>/dev/null; then
        echo "FAIL: SIG$1 $2 did not end the program"; kill -KILL "$game_pid"; failures=$((failures + 1))
    fi
    wait "$game_pid"; rc=$?
    game_pid=""
    if [ $rc -ne 0 ]; then
        echo "FAIL: SIG$1 $2: exit code $rc"; failures=$((failures + 1))
    else
        echo "ok    SIG$1 $2: exit code 0 after $(((t1 - t0) / 1000000)) ms"
    fi
}

echo "--- signals"
# signal | where it comes | what the player did first
cases=(
    "TERM|on the title screen|"
    "INT|on the title screen|"
    "HUP|on the title screen|"
    "INT|in the pause|pause"
    "HUP|in the pause|pause"
    "TERM|in the pause with a button held|pause hold"
    "HUP|in the pause with a button held|pause hold"
    "TERM|in play|play"
    "HUP|in play|play"
)
first=1
for row in "${cases[@]}"; do
    IFS='|' read -r signal where setup <<<"$row"
    start_game
    if [ "$first" -eq 1 ]; then
        [ "$(xdotool getwindowgeometry "$window" | awk '/Geometry/{print $2}')" = "640x480" ] ||
            { echo "FAIL: on a 1024 x 768 desktop the window should open at 1x"; failures=$((failures + 1)); }
        first=0
    fi
    # A signal does not wait for the game: each place is waited for on the screen.
    case " $setup " in *" pause "*)
        xdotool key x; await "the game's screen" screen_shows game
        xdotool key Tab; await "the pause's box" screen_shows box ;;
    esac
    case " $setup " in *" hold "*)
        mark_trace; xdotool mousemove --window "$window" 600 450 mousedown 1; expect_trace "buttons 1" ;;
    esac
    case " $setup " in *" play "*) xdotool key x; await "the game's screen" screen_shows game ;; esac
    ends_by "$signal" "$where"
    case " $setup " in *" hold "*) xdotool mouseup 1 ;; esac
done

[ "$failures" -eq 0 ] && echo "all good" || echo "$failures failures"
[ "$failures" -eq 0 ]
