#!/usr/bin/env bash
# The speaker through SDL's disk audio driver: the game's own Game Over
# jingle as the sound check plays it (400 Hz 200 ms, 200 Hz 200 ms, 100 Hz
# 300 ms, silence), captured and measured for pitch, length, level, clicks
# and gaps.
set -u
game="$1"
here="$(cd "$(dirname "$0")" && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
command -v python3 >/dev/null || { echo "SKIP: python3 is needed to measure the capture"; exit 77; }

# Three runs: the audio thread's timing differs each time, the sound may not.
for run in 1 2 3; do
    SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$work/capture.raw" \
        timeout 20 "$game" --sound-check 2>"$work/stderr" >"$work/stdout"
    rc=$?
    if [ $rc -ne 0 ]; then
        echo "FAIL: the sound check ended with $rc"; cat "$work/stderr"; exit 1
    fi
    echo "--- run $run"
    python3 "$here/sound_analysis.py" "$work/capture.raw" "$work/stdout" || exit 1
done
