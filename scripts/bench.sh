#!/usr/bin/env bash
# Benchmarks: figures, not pass/fail. Prints one table.
#   - headless ticks per second over whole idle games (the runner)
#   - the real binary under Xvfb: CPU share on the title screen and in play,
#     the tick rate, start-up time to the first title frame, peak memory
#
#   scripts/bench.sh [BUILD_DIR]      (default: build-bench, a Release build)
#
# Needs Xvfb and xdotool for the desktop rows; without them those rows say so.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-bench}
seconds=20

cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DVEKLIJA_TESTS=OFF >/dev/null
if ! cmake --build "$build" -j"$(nproc)" --target veklija veklija-headless >"$build/bench-build.log" 2>&1; then
    cat "$build/bench-build.log"
    exit 1
fi

work=$(mktemp -d)
xvfb_pid=""
game_pid=""
cleanup() {
    if [ -n "$game_pid" ] && kill -0 "$game_pid" 2>/dev/null; then kill -TERM "$game_pid" 2>/dev/null || true; fi
    if [ -n "$xvfb_pid" ] && kill -0 "$xvfb_pid" 2>/dev/null; then kill -TERM "$xvfb_pid" 2>/dev/null || true; fi
    rm -rf "$work"
}
trap cleanup EXIT

rows=()
row() { rows+=("$(printf '| %-44s | %-30s |' "$1" "$2")"); }

# --- headless: whole idle games ----------------------------------------------
# An idle game at level 1 runs about 5,850 ticks to its game over; the box is
# dismissed at once and the next game starts.
games=100
{
    echo "mouse none"
    echo "wait 10"
    for _ in $(seq $games); do
        echo "key Space"
        echo "wait 6000"
        echo "key x"
        echo "wait 5"
    done
    echo "state $work/idle.json"
} >"$work/idle.txt"
best=""
for _ in 1 2 3 4 5; do
    t0=$(date +%s.%N)
    "$build/veklija-headless" --max-seconds 100000 "$work/idle.txt"
    t1=$(date +%s.%N)
    t=$(echo "$t1 - $t0" | bc -l)
    if [ -z "$best" ] || [ "$(echo "$t < $best" | bc -l)" = 1 ]; then best=$t; fi
done
frames=$(sed -n 's/.*"frame": *\([0-9]*\).*/\1/p' "$work/idle.json" | head -1)
row "headless, $games idle games ($frames frames)" \
    "$(printf '%.0f ticks/s (best of 5)' "$(echo "$frames / $best" | bc -l)")"

# --- desktop under Xvfb --------------------------------------------------------
desktop_rows() {
    local why=$1
    row "CPU share, title screen ($seconds s)" "$why"
    row "CPU share, in play ($seconds s)" "$why"
    row "tick rate ($seconds s)" "$why"
    row "start-up to first title frame" "$why"
    row "peak resident memory" "$why"
}

cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
clk_tck=$(getconf CLK_TCK)
cpu_share() {  # PID SECONDS -> percent of one core
    local a b
    a=$(cpu_ticks "$1")
    sleep "$2"
    b=$(cpu_ticks "$1")
    printf '%.1f' "$(echo "($b - $a) * 100 / $clk_tck / $2" | bc -l)"
}

# The colour at a window pixel, as "r,g,b".
pixel_at() {  # WINDOW X Y
    import -window "$1" -crop "1x1+$2+$3" -depth 8 txt:- 2>/dev/null |
        sed -n 's/.*(\([0-9]*\),\([0-9]*\),\([0-9]*\).*/\1,\2,\3/p' | tail -1
}

if ! command -v Xvfb >/dev/null || ! command -v xdotool >/dev/null || ! command -v import >/dev/null; then
    desktop_rows "not measured: needs Xvfb, xdotool, imagemagick"
else
    display=""
    for n in $(seq 91 120); do
        if [ ! -e "/tmp/.X$n-lock" ] && [ ! -e "/tmp/.X11-unix/X$n" ]; then display=":$n"; break; fi
    done
    Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
    xvfb_pid=$!
    for _ in $(seq 50); do DISPLAY=$display xdotool getmouselocation >/dev/null 2>&1 && break; sleep 0.1; done
    export DISPLAY=$display SDL_AUDIODRIVER=dummy

    t0=$(date +%s.%N)
    "$build/veklija" --stats "$work/stats.txt" >"$work/game.log" 2>&1 &
    game_pid=$!
    window=""
    for _ in $(seq 1000); do
        window=$(xdotool search --onlyvisible --pid "$game_pid" 2>/dev/null | head -1 || true)
        [ -n "$window" ] && break
        kill -0 "$game_pid" 2>/dev/null || break
        sleep 0.01
    done
    startup=""
    if [ -n "$window" ]; then
        # First presented title frame: the top-left corner turns the title's yellow.
        for _ in $(seq 400); do
            if [ "$(pixel_at "$window" 4 4)" = "255,255,85" ]; then
                startup=$(echo "($(date +%s.%N) - $t0) * 1000" | bc -l)
                break
            fi
            sleep 0.01
        done
    fi
    if [ -z "$startup" ]; then
        why="not measured: no title window appeared"
        if ! kill -0 "$game_pid" 2>/dev/null; then
            why="not measured: the game exited ($(head -1 "$work/game.log"))"
        fi
        desktop_rows "$why"
    else
        title_cpu=$(cpu_share "$game_pid" "$seconds")
        xdotool windowfocus --sync "$window" 2>/dev/null || true
        xdotool key --window "$window" space 2>/dev/null || xdotool key space
        sleep 0.5
        playing=$(pixel_at "$window" 4 4)
        play_cpu=$(cpu_share "$game_pid" "$seconds")
        hwm=$(awk '/VmHWM/ { print $2, $3 }' "/proc/$game_pid/status")
        row "CPU share, title screen ($seconds s)" "$title_cpu % of one core"
        if [ "$playing" = "170,0,85" ]; then
            row "CPU share, in play ($seconds s)" "$play_cpu % of one core"
        else
            row "CPU share, in play ($seconds s)" "not measured: the game did not start ($playing)"
        fi
        kill -TERM "$game_pid" 2>/dev/null || true
        wait "$game_pid" 2>/dev/null || true
        game_pid=""
        # The desktop's own count: frame boundaries the game waited for, from
        # its first tick to its last, i.e. over the time in play.
        stat() { awk -v k="$1" '$1 == k { print $2 }' "$work/stats.txt" 2>/dev/null; }
        if [ -s "$work/stats.txt" ]; then
            row "tick rate (in play, $seconds s)" \
                "$(printf '%.2f Hz, %s ticks, %s skipped' "$(stat tick_rate_hz)" "$(stat ticks)" "$(stat ticks_skipped)")"
            row "presents / late presents (whole run)" "$(stat presents) / $(stat presents_late)"
        else
            row "tick rate (in play, $seconds s)" "not measured: no --stats file at exit"
        fi
        row "start-up to first title frame" "$(printf '%.0f ms (screen polled every ~40 ms)' "$startup")"
        row "peak resident memory (VmHWM)" "$hwm"
        # The same on SDL's own software renderer, which loads no GL driver.
        SDL_RENDER_DRIVER=software SDL_FRAMEBUFFER_ACCELERATION=0 "$build/veklija" >/dev/null 2>&1 &
        game_pid=$!
        sleep 3
        soft_hwm=$(awk '/VmHWM/ { print $2, $3 }' "/proc/$game_pid/status" 2>/dev/null || echo "?")
        soft_cpu=$(cpu_share "$game_pid" 5)
        kill -TERM "$game_pid" 2>/dev/null || true
        wait "$game_pid" 2>/dev/null || true
        game_pid=""
        row "  same, SDL software renderer (title, 5 s)" "$soft_hwm, CPU $soft_cpu %"
    fi
fi

cpu=$(sed -n 's/^model name[^:]*: *//p' /proc/cpuinfo | head -1)
echo
echo "Machine: $cpu, $(nproc) cores, $(uname -sr)"
printf '| %-44s | %-30s |\n' "measure" "result"
printf '|%s|%s|\n' "$(printf -- '-%.0s' $(seq 46))" "$(printf -- '-%.0s' $(seq 32))"
for r in "${rows[@]}"; do echo "$r"; done
