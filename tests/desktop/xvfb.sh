# Shared by the real-window tests: an Xvfb of its own on a free display.
# start_xvfb WIDTHxHEIGHT sets DISPLAY; the caller's EXIT trap calls stop_xvfb.
xvfb_pid=""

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
        id="$(xdotool search --onlyvisible --name '^Veklija$' 2>/dev/null | head -1)"
        [ -n "$id" ] && { echo "$id"; return 0; }
        sleep 0.1
    done
    return 1
}
