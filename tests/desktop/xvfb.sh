# shellcheck shell=bash
# shellcheck disable=SC2154 # $work, $here, $game and $launcher are the sourcing test's
# Shared by the real-window tests: an Xvfb of its own on a free display.
# start_xvfb WIDTHxHEIGHT sets DISPLAY; the caller's EXIT trap calls stop_xvfb.
xvfb_pid=""
# shellcheck source=wait.sh
. "$(dirname "${BASH_SOURCE[0]}")/wait.sh"

# A home of the test's own: the program keeps its settings and pictures
# there, never in the home of whoever runs the tests.
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config"
unset XDG_PICTURES_DIR
mkdir -p "$HOME"

# require_tools TOOL...: skips the test (exit 77) when one is missing.
require_tools() {
    local tool
    for tool in "$@"; do
        command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
    done
}

start_xvfb() {
    command -v Xvfb >/dev/null || { echo "SKIP: Xvfb is not installed"; exit 77; }
    local fifo="$work/displayfd"
    mkfifo "$fifo"
    Xvfb -displayfd 3 -screen 0 "${1}x24" -nolisten tcp -noreset 3>"$fifo" 2>"$work/xvfb.log" &
    xvfb_pid=$!
    local number=""
    read -r -t 10 number <"$fifo" || true
    if [ -z "$number" ]; then
        echo "SKIP: Xvfb could not start"; cat "$work/xvfb.log"; exit 77
    fi
    export DISPLAY=":$number"
    unset WAYLAND_DISPLAY SDL_VIDEODRIVER
}

stop_xvfb() {
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
    xvfb_pid=""
}

# start_wm: openbox, once it has taken the screen (it marks the root
# window); sets wm_pid, which the caller's EXIT trap ends.
start_wm() {
    openbox >/dev/null 2>&1 &
    # shellcheck disable=SC2034 # the sourcing test's EXIT trap ends it
    wm_pid=$!
    await "openbox to take the screen (_NET_SUPPORTING_WM_CHECK on the root window)" \
        eval "xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'"
}

# wait_for_window: the game's window id, once it is mapped.
visible_window() { xdotool search --onlyvisible --name '^Veklija( - .*)?$' 2>/dev/null | head -1; }
wait_for_window() {
    wait_until eval '[ -n "$(visible_window)" ]' || return 1
    visible_window
}

# start_game [ENV=VALUE...] [-- OPTION...]: runs the game in the background
# with its input traced to $work/trace; sets game_pid and window. A script
# may set the array `launcher` to a command the game is started through.
start_game() {
    : >"$work/trace"
    local environment=()
    while [ $# -gt 0 ] && [ "$1" != "--" ]; do environment+=("$1"); shift; done
    [ $# -gt 0 ] && shift
    env ${environment[@]+"${environment[@]}"} ${launcher[@]+"${launcher[@]}"} "$game" --trace-input "$work/trace" "$@" \
        >"$work/stdout" 2>"$work/stderr" &
    game_pid=$!
    window="$(wait_for_window)" || { echo "FAIL: no window appeared in ${wait_limit_s} s"; cat "$work/stderr"; exit 1; }
    xdotool windowfocus --sync "$window" 2>/dev/null || true
    await "the window's first picture" screen_shows picture
}

# expect_trace LINE: waits for the program to report receiving LINE after
# the mark set by mark_trace.
trace_mark=0
mark_trace() { trace_mark=$(wc -l <"$work/trace"); }
since_mark() { tail -n +"$((trace_mark + 1))" "$work/trace"; }
traced_since_mark() { since_mark | grep -qx -- "$1"; }
expect_trace() {
    wait_until traced_since_mark "$1" && return 0
    echo "FAIL: in ${wait_limit_s} s the program did not receive '$1'; it got:"; since_mark | tr '\n' ';'; echo
    failures=$((failures + 1))
    return 1
}

# trace_barrier: moves the pointer and waits for the program to trace the
# move. X delivers a client's events in order, so once it is traced, every
# key and button sent before it has reached the program too: what has not
# been traced by then never will be. The checks that something did NOT
# happen count up to it.
barrier_step=0
trace_barrier() {
    local before w h
    before=$(grep -c '^pointer ' "$work/trace")
    eval "$(xdotool getwindowgeometry --shell "$window" | grep -E '^(WIDTH|HEIGHT)=' | sed 's/^/barrier_/')"
    w=$barrier_WIDTH h=$barrier_HEIGHT
    barrier_step=$((1 - barrier_step))
    xdotool mousemove --window "$window" $((w / 2 - 40 + 80 * barrier_step)) $((h / 2))
    await "the pointer move sent as a barrier to be traced" \
        eval '[ "$(grep -c "^pointer " "$work/trace")" -gt '"$before"' ]'
}

# For the tests that play through the screens. find_picture: where the
# game's 640 x 480 picture lies in the window, at the largest whole multiple
# that fits, centred (sets scale, left, top).
find_picture() {
    eval "$(xdotool getwindowgeometry --shell "$window" | grep -E '^(WIDTH|HEIGHT)=')"
    scale=$((WIDTH / 640 < HEIGHT / 480 ? WIDTH / 640 : HEIGHT / 480))
    left=$(((WIDTH - 640 * scale) / 2))
    top=$(((HEIGHT - 480 * scale) / 2))
}
# point X Y: the pointer onto the game's pixel X,Y, once the program has it
# there (its trace names every new place).
last_pointer() { grep '^pointer ' "$work/trace" | tail -1; }
pointer_is() { [ "$(last_pointer)" = "pointer $1 $2" ]; }
point() {
    xdotool mousemove --window "$window" $((left + $1 * scale + scale / 2)) $((top + $2 * scale + scale / 2))
    await "the pointer at $1,$2 in the trace (the last: $(last_pointer))" pointer_is "$1" "$2"
}
# click X Y: a press there held as long as a player's click (80 ms) from
# the moment the program has it (the game looks at the buttons as it runs,
# and would miss a shorter one), then the release, once the program has it.
click() {
    point "$1" "$2"
    mark_trace; xdotool mousedown 1; expect_trace "buttons 1"
    sleep 0.08
    mark_trace; xdotool mouseup 1; expect_trace "buttons 0"
}
# keys KEY...: at a player's pace (80 ms apart), as the game's own screens
# are played. seen CODE: waits for the last key's code in the trace, for the
# keys sent since mark_trace: the program has them all, in order.
keys() { xdotool key --delay 80 "$@"; }
seen() { expect_trace "key $1"; }

# screen_shows picture|game|box: the window shows a picture (one of three
# pixels about its middle is not black: every screen has colour there, and
# the pointer, whose black tip starts in the middle, covers one at most),
# the game's screen (marks on its gauge), or a box across the well (the
# pause's or Game Over's); read off the window as full_run_play.py reads it.
screen_shows() {
    (cd "$here" && python3 -c '
import sys
from full_run_play import Screen, game_over, vek_points
what, screen = sys.argv[1], Screen(sys.argv[2])
if what == "picture":
    sys.exit(0 if any(screen.pixel(x, y) != b"\0\0\0" for x, y in ((320, 240), (160, 240), (320, 120))) else 1)
sys.exit(0 if (vek_points(screen) > 0 if what == "game" else game_over(screen)) else 1)' "$1" "$window" 2>/dev/null)
}

# finish_game: closes the window as a window manager would and expects exit 0.
finish_game() {
    python3 "$here/close_window.py" "$window"
    local rc=0
    if ! wait_until process_gone "$game_pid"; then
        echo "FAIL: closing the window did not end the program in ${wait_limit_s} s"; kill -KILL "$game_pid"; failures=$((failures + 1))
    fi
    wait "$game_pid"; rc=$?
    [ "$rc" -eq 0 ] || {
        echo "FAIL: exit code $rc after closing the window; the program said:"
        cat "$work/stdout" "$work/stderr"
        failures=$((failures + 1))
    }
    game_pid=""
}

cleanup() {
    [ -n "${game_pid:-}" ] && kill -KILL "$game_pid" 2>/dev/null
    stop_xvfb
    rm -rf "$work"
}
