#!/usr/bin/env bash
# Measures the real game under Xvfb (no GPU, so the lean software path;
# SDL_AUDIODRIVER=dummy): CPU use of the whole process while the title screen
# waits (20 s), CPU use in play at level 1, and from the desktop machine's run
# statistics (--stats, see platform/sdl/run_log.h) the tick rate, how late the
# wall was at each wait's deadline, and host input's arrival to delivery.
# With --load, every core is kept busy by a shell loop the whole time.
# Not a test: it prints figures.
#
#   scripts/measure-desktop.sh [--load] [path/to/veklija] [play seconds, default 20]
#                              [screen WxH, default 1600x1200] [game option]...
#
# e.g. scripts/measure-desktop.sh build/veklija 20 1920x1080 --fullscreen
# (fullscreen under Xvfb needs a window manager: openbox is started for it).
# On the default 1600 x 1200 screen the window opens at 2x (1280 x 960).
set -euo pipefail
cd "$(dirname "$0")/.."
load=0
[ "${1:-}" = "--load" ] && { load=1; shift; }
game="${1:-build/veklija}"
play_s="${2:-20}"
screen="${3:-1600x1200}"
shift $(($# < 3 ? $# : 3))
options=("$@")
[ -x "$game" ] || { echo "no game binary at $game (build first)"; exit 1; }
for tool in Xvfb xdotool; do command -v "$tool" >/dev/null || { echo "$tool is needed"; exit 1; }; done

work="$(mktemp -d)"
# Xvfb as the real-window tests start it (start_xvfb, stop_xvfb).
. tests/desktop/xvfb.sh
game_pid=""
wm_pid=""
burners=()
cleanup() {
    for p in ${burners[@]+"${burners[@]}"}; do kill "$p" 2>/dev/null || true; done
    [ -n "$game_pid" ] && kill "$game_pid" 2>/dev/null || true
    [ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null || true
    stop_xvfb || true
    rm -rf "$work"
}
trap cleanup EXIT

start_xvfb "${screen}"
export SDL_AUDIODRIVER=dummy
if [[ " ${options[*]-} " == *" --fullscreen "* ]] && command -v openbox >/dev/null; then
    openbox >/dev/null 2>&1 &
    wm_pid=$!
    sleep 0.5
fi

# CPU time of all the game's threads in nanoseconds (schedstat's run time,
# exact, unlike /proc/PID/stat's 10 ms ticks), and the threads' wake-ups.
cpu_ns() { cat /proc/"$game_pid"/task/*/schedstat 2>/dev/null | awk '{ n += $1 } END { print n }'; }
threads() { for t in /proc/"$game_pid"/task/*; do echo "$(cat "$t/comm") $(cat "$t/schedstat")"; done; }
cpu_percent() {  # seconds
    local a b
    threads >"$work/threads.a"; a=$(cpu_ns); sleep "$1"; b=$(cpu_ns); threads >"$work/threads.b"
    awk -v d=$((b - a)) -v s="$1" 'BEGIN { printf "%.2f %% of one core", 100 * d / 1e9 / s }'
    # Each thread's share and wake-ups (schedstat's third field: times it
    # was scheduled in), then the whole process's wake-ups.
    join <(sort "$work/threads.a") <(sort "$work/threads.b") 2>/dev/null |
        awk -v s="$1" '{ printf " [%s %.2f %%, %.0f wake-ups/s]", $1, 100 * ($5 - $2) / 1e9 / s, ($7 - $4) / s; w += $7 - $4 }
                       END { printf ", %.1f wake-ups/s in all", w / s }'
}

if [ "$load" -eq 1 ]; then
    for _ in $(seq 1 "$(nproc)"); do (while :; do :; done) & burners+=($!); done
    echo "every core busy: $(nproc) shell loops"
fi

"$game" --stats "$work/stats" ${options[@]+"${options[@]}"} 2>/dev/null &
game_pid=$!
window=""
for _ in $(seq 1 100); do
    window="$(xdotool search --onlyvisible --name '^Veklija$' 2>/dev/null | head -1)" && [ -n "$window" ] && break
    sleep 0.1
done
[ -n "$window" ] || { echo "the window did not appear"; exit 1; }
xdotool windowfocus "$window"
sleep 2

echo "CPU on the title screen (20 s):   $(cpu_percent 20)"
xdotool mousemove --window "$window" 1270 950   # away from the well
xdotool key space                            # any other key starts a game at level 1
sleep 1
# An arrow now and then, as a player would press; the run statistics tell
# how long each took to reach the PC.
( for _ in $(seq 1 "$play_s"); do sleep 1; xdotool key Left Right; done ) &
keys_pid=$!
echo "CPU in play at level 1 (${play_s} s, two arrows a second):  $(cpu_percent "$play_s")"
wait "$keys_pid" 2>/dev/null || true
kill -TERM "$game_pid"
wait "$game_pid" || true
game_pid=""
echo "run statistics:"
sed 's/^/    /' "$work/stats"
awk '/^tick_rate_hz/ { printf "tick rate in play: %.3f per second\n", $2 }
     /^input_delay_median_us/ { printf "input reached the PC %d us after arriving (median", $2 }
     /^input_delay_max_us/ { printf ", max %d us; a frame is 16667)\n", $2 }
     /^lag_/ { print "    virtual behind wall: " $0 }' "$work/stats"
