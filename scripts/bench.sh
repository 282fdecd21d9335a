#!/usr/bin/env bash
# Benchmarks: figures, not pass/fail. Makes a Release build, runs the
# measurement scripts and prints the desktop table of docs/benchmarks.md:
#   - headless runner: ticks per second over whole idle games (here)
#   - scripts/measure-desktop.sh: CPU on the title screen and in play, tick
#     rate, lag of virtual time behind the wall, input arrival to delivery;
#     once on a quiet machine, once with every core busy (--load)
#   - scripts/measure-key-to-picture.sh: XTest key to the changed pixel, in
#     play and on the title screen (--title)
#   - scripts/measure-startup.sh: launch to the first title frame, peak
#     memory, OpenGL libraries mapped (by default, and with dummy audio)
# The browser rows come from scripts/measure-web.sh (not run here).
#
#   scripts/bench.sh [BUILD_DIR, default build-bench] [play seconds, default 60]
#
# Needs Xvfb, xdotool and python3 for the desktop rows; without them those
# rows say so. Take the figures on a quiet machine (see `uptime`).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-bench}
play_s=${2:-60}

cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DVEKLIJA_TESTS=OFF >/dev/null
if ! cmake --build "$build" -j8 --target veklija veklija-headless >"$build/bench-build.log" 2>&1; then
    cat "$build/bench-build.log"
    exit 1
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
rows=()
row() { rows+=("$(printf '| %s | %s | %s |' "$1" "$2" "$3")"); }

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
    "$build/veklija-headless" --max-seconds 100000 --overwrite "$work/idle.txt"
    t1=$(date +%s.%N)
    t=$(echo "$t1 - $t0" | bc -l)
    if [ -z "$best" ] || [ "$(echo "$t < $best" | bc -l)" = 1 ]; then best=$t; fi
done
frames=$(sed -n 's/.*"frame": *\([0-9]*\).*/\1/p' "$work/idle.json" | head -1)
row "headless runner: $games idle games, $frames frames, whole process" \
    "$(printf '%.0f ticks/s' "$(echo "$frames / $best" | bc -l)")" "this script, best of 5"

# --- desktop under Xvfb --------------------------------------------------------
missing=""
for tool in Xvfb xdotool python3; do command -v "$tool" >/dev/null || missing="$missing $tool"; done
if [ -n "$missing" ]; then
    row "desktop rows" "not measured: needs$missing" ""
else
    stat() { awk -v k="$1" '$1 == k { print $2 }' "$2"; }
    desktop() {  # NAME [--load]
        scripts/measure-desktop.sh ${2:+"$2"} "$build/veklija" "$play_s" >"$work/$1" 2>&1 || true
        sed -n 's/^    //p' "$work/$1" >"$work/$1.stats"
    }
    desktop quiet
    desktop loaded --load
    cpu() { sed -n "s/^CPU $2[^:]*: *\([0-9.]*\) %.*/\1/p" "$work/$1"; }
    how="\`measure-desktop.sh build-bench/veklija $play_s\`"
    how_load="\`measure-desktop.sh --load build-bench/veklija $play_s\`"
    row "CPU, title screen, 20 s, all threads (2x window, software renderer, dummy audio)" \
        "$(cpu quiet 'on the title') %" "$how"
    row "CPU, in play at level 1, $play_s s, two arrows a second" "$(cpu quiet 'in play') %" "$how"
    row "the same two with every core busy" "$(cpu loaded 'on the title') % / $(cpu loaded 'in play') %" "$how_load"
    wakes() { sed -n "s/^CPU $2.*, \([0-9.]*\) wake-ups\/s in all.*/\1/p" "$work/$1"; }
    row "wake-ups a second, whole process (every thread), title screen / in play" \
        "$(wakes quiet 'on the title') / $(wakes quiet 'in play')" "$how (schedstat)"
    row "CPU time of one present, game thread (median / max over the run)" \
        "$(stat present_cpu_median_us "$work/quiet.stats") us / $(stat present_cpu_max_us "$work/quiet.stats") us" "--stats present_cpu_*"
    for run in quiet loaded; do
        s="$work/$run.stats"
        label=$([ $run = quiet ] && echo "quiet" || echo "every core busy")
        row "tick rate, whole run (title 22 s + play $play_s s), $label" \
            "$(stat tick_rate_hz "$s") Hz, $(stat ticks "$s") ticks, $(stat ticks_skipped "$s") skipped" "--stats"
        row "virtual time behind the wall at each wait's deadline, $label" \
            "median $(stat lag_median_us "$s") us, p99 $(stat lag_p99_us "$s") us, max $(stat lag_max_us "$s") us, $(stat lag_drops "$s") dropped" "--stats lag_*"
        row "host input, arrival to delivery to the PC (presses and releases), $label" \
            "median $(stat input_delay_median_us "$s") us, max $(stat input_delay_max_us "$s") us" "--stats input_delay_*"
        row "presents over the run, $label" \
            "$(stat presents "$s"), $(stat presents_late "$s") late, the slowest $(stat present_late_max_us "$s") us into its frame" "--stats"
    done

    scripts/measure-key-to-picture.sh "$build/veklija" 100 >"$work/k2p" 2>&1 || true
    row "key to picture: XTest arrow to the cursor frame's pixel changing, 100 presses" \
        "$(sed -n 's/^key_to_picture_ms //p' "$work/k2p" | sed 's/ mean.*//') ms" "\`measure-key-to-picture.sh\`"

    scripts/measure-key-to-picture.sh --title "$build/veklija" 100 >"$work/k2p-title" 2>&1 || true
    row "key to picture on the title screen: XTest I to the instructions' first page, 100 presses" \
        "$(sed -n 's/^key_to_picture_ms //p' "$work/k2p-title" | sed 's/ mean.*//') ms" "\`measure-key-to-picture.sh --title\`"

    scripts/measure-startup.sh "$build/veklija" 5 >"$work/start" 2>&1 || true
    scripts/measure-startup.sh "$build/veklija" 5 SDL_AUDIODRIVER=dummy >"$work/start-dummy" 2>&1 || true
    first() { sed -n 's/^first title frame: median \([0-9.]*\) ms (\(.*\)) over.*/\1 ms (\2)/p' "$1"; }
    row "launch to the first title frame, by default (median of 5)" "$(first "$work/start")" "\`measure-startup.sh\`"
    row "the same with SDL_AUDIODRIVER=dummy" "$(first "$work/start-dummy")" "\`measure-startup.sh ... 5 SDL_AUDIODRIVER=dummy\`"
    row "peak resident memory (VmHWM a second after the first frame), by default" \
        "$(sed -n 's/^peak resident size: //p' "$work/start"); OpenGL libraries: $(sed -n 's/^OpenGL libraries mapped: *//p' "$work/start")" "\`measure-startup.sh\`"
fi

cpu=$(sed -n 's/^model name[^:]*: *//p' /proc/cpuinfo | head -1)
echo
echo "Machine: $cpu, $(nproc) cores, $(uname -sr); load average at the end: $(cut -d' ' -f1-3 /proc/loadavg)"
echo "| measure | result | taken with |"
echo "|---|---|---|"
for r in "${rows[@]}"; do echo "$r"; done
