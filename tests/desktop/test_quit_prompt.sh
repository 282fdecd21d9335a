#!/usr/bin/env bash
# The program is gone promptly once its window is: closing the audio device
# would wait for a sound server to play out its buffer (over a second with
# PulseAudio), so the end never waits for it. Timed with and without a sound
# server, from the window's going to the process's end; the bound is generous
# (the aim is 200 ms, scripts/measure-quit.sh gives the figures).
set -u
game="$1"
here="$(cd "$(dirname "$0")" && pwd)"
work="$(mktemp -d)"
failures=0
# shellcheck source=xvfb.sh
. "$here/xvfb.sh"
pulse_pid=""
trap '[ -n "$pulse_pid" ] && kill "$pulse_pid" 2>/dev/null; cleanup' EXIT
require_tools xdotool python3 pulseaudio

# A sound server of our own, in a runtime folder no one else uses.
mkdir -p "$work/pulse-runtime" "$work/pulse-home" "$work/no-server"
env XDG_RUNTIME_DIR="$work/pulse-runtime" HOME="$work/pulse-home" \
    pulseaudio --system=false --daemonize=no --exit-idle-time=-1 -n -F /dev/null \
    -L module-null-sink -L module-native-protocol-unix >"$work/pulse.log" 2>&1 &
pulse_pid=$!
wait_until test -S "$work/pulse-runtime/pulse/native" || { echo "SKIP: PulseAudio could not start"; cat "$work/pulse.log"; exit 77; }

start_xvfb 1024x768
bound_ms=500

# what | the game's environment
cases=(
    "no sound server|XDG_RUNTIME_DIR=$work/no-server"
    "PulseAudio|XDG_RUNTIME_DIR=$work/pulse-runtime HOME=$work/pulse-home"
)
for row in "${cases[@]}"; do
    IFS='|' read -r what environment <<<"$row"
    # shellcheck disable=SC2086 # the environment is words on purpose
    for run in 1 2 3; do
        start_game $environment
        # On the title screen, silent: the server still holds a second or so
        # of the stream, which closing the device would wait out.
        timing="$(python3 "$here/quit_timing.py" "$window" "$game_pid")"
        wait "$game_pid"; rc=$?
        game_pid=""
        gone=$(awk '/^window/{print $2}' <<<"$timing")
        ended=$(awk '/^exit/{print $2}' <<<"$timing")
        if [ "$rc" -ne 0 ] || [ "$gone" = never ] || [ "$ended" = never ]; then
            echo "FAIL: $what, run $run: exit code $rc, $(tr '\n' ' ' <<<"$timing")"; failures=$((failures + 1)); continue
        fi
        after=$(awk -v a="$ended" -v b="$gone" 'BEGIN { printf "%.0f", a - b }')
        if [ "$after" -gt "$bound_ms" ]; then
            echo "FAIL: $what, run $run: the process lived $after ms after its window"; failures=$((failures + 1))
        else
            echo "ok    $what, run $run: the window went after $gone ms, the process $after ms later"
        fi
    done
done

[ "$failures" -eq 0 ] && echo "all good" || echo "$failures failures"
[ "$failures" -eq 0 ]
