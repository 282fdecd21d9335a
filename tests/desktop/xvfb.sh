# Shared by the real-window tests: an Xvfb of its own on a free display.
# start_xvfb WIDTHxHEIGHT sets DISPLAY; the caller's EXIT trap calls stop_xvfb.
xvfb_pid=""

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

# wait_for_window: the game's window id, once it is mapped.
wait_for_window() {
    local id=""
    for _ in $(seq 1 100); do
        id="$(xdotool search --onlyvisible --name '^Veklija( - .*)?$' 2>/dev/null | head -1)"
        [ -n "$id" ] && { echo "$id"; return 0; }
        sleep 0.1
    done
    return 1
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
    window="$(wait_for_window)" || { echo "FAIL: no window appeared"; cat "$work/stderr"; exit 1; }
    xdotool windowfocus --sync "$window" 2>/dev/null || true
    sleep 0.5
}

# expect_trace LINE: waits up to 3 s for the program to report receiving LINE
# after the mark set by mark_trace.
trace_mark=0
mark_trace() { trace_mark=$(wc -l <"$work/trace"); }
expect_trace() {
    for _ in $(seq 1 30); do
        tail -n +"$((trace_mark + 1))" "$work/trace" | grep -qx -- "$1" && return 0
        sleep 0.1
    done
    echo "FAIL: the program did not receive '$1'; it got:"; tail -n +"$((trace_mark + 1))" "$work/trace" | tr '\n' ';'; echo
    failures=$((failures + 1))
    return 1
}

# finish_game: closes the window as a window manager would and expects exit 0.
finish_game() {
    python3 "$here/close_window.py" "$window"
    local rc=0
    for _ in $(seq 1 50); do kill -0 "$game_pid" 2>/dev/null || break; sleep 0.1; done
    if kill -0 "$game_pid" 2>/dev/null; then
        echo "FAIL: closing the window did not end the program"; kill -KILL "$game_pid"; failures=$((failures + 1))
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
