#!/usr/bin/env bash
# The sound options through SDL's disk audio driver: --volume scales the
# amplitude linearly (50 gives half the peak of 100, i.e. -18 dBFS for
# -12 dBFS), --volume 0 is silent, --no-sound opens no device at all (no
# capture written). Where no audio device can be opened, standard error has
# one line saying so and nothing from the audio library.
set -u
game="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
failures=0
command -v python3 >/dev/null || { echo "SKIP: python3 is needed to measure the capture"; exit 77; }

peak() {  # the capture's peak, in dBFS ("silent" when every sample is 0)
    python3 - "$1" <<'PY'
import math, struct, sys
data = open(sys.argv[1], "rb").read()
y = struct.unpack("<%df" % (len(data) // 4), data[: len(data) // 4 * 4])
p = max((abs(v) for v in y), default=0.0)
print("silent" if p == 0 else "%.2f" % (20 * math.log10(p)))
PY
}
fail() { echo "FAIL: $1"; failures=$((failures + 1)); }

check_run() {  # name options...: runs the sound check; leaves $work/$name.raw if written
    local name="$1"; shift
    rm -f "$work/$name.raw"
    SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$work/$name.raw" timeout 20 "$game" --sound-check "$@" \
        >/dev/null 2>"$work/$name.err" || fail "the sound check $* ended with $?"
}

check_run full
check_run half --volume 50
check_run zero --volume 0
check_run none --no-sound
full="$(peak "$work/full.raw")"; half="$(peak "$work/half.raw")"; zero="$(peak "$work/zero.raw")"
echo "peaks: --volume 100 $full dBFS, --volume 50 $half dBFS, --volume 0 $zero"
python3 -c "import sys; f, h = float('$full'), float('$half'); sys.exit(0 if abs(f + 12) < 0.5 and abs(h - f + 6.02) < 0.1 else 1)" \
    || fail "volume 50 should be 6.02 dB under volume 100 at -12 dBFS"
[ "$zero" = "silent" ] || fail "--volume 0 was heard ($zero dBFS)"
[ -e "$work/none.raw" ] && fail "--no-sound opened an audio device"
# SDL's disk driver announces itself; nothing else may be said.
for name in full half zero none; do
    grep -v '^CRITICAL: .*disk\|^CRITICAL:  Writing to file' "$work/$name.err" | grep -q . &&
        { fail "the $name run wrote to standard error:"; cat "$work/$name.err"; }
done

echo "--- no audio device: one line on standard error"
# ALSA with no card and no sound server (a private, empty runtime folder):
# SDL's own choice of driver ends at ALSA, which finds no device.
mkdir -m 700 "$work/runtime"
env -u SDL_AUDIODRIVER -u PULSE_SERVER XDG_RUNTIME_DIR="$work/runtime" SDL_VIDEODRIVER=dummy \
    timeout 20 "$game" --sound-check >/dev/null 2>"$work/nodevice.err"
if [ "$(cat "$work/nodevice.err")" = "veklija: no audio device: playing silently" ]; then
    echo "ok    standard error: $(cat "$work/nodevice.err")"
elif [ -e /dev/snd ]; then
    echo "skipped: this machine has a sound card; standard error was:"; cat "$work/nodevice.err"
else
    fail "standard error without an audio device:"; cat "$work/nodevice.err"
fi
for driver in alsa pulseaudio; do
    env XDG_RUNTIME_DIR="$work/runtime" SDL_AUDIODRIVER=$driver timeout 20 "$game" --sound-check >/dev/null 2>"$work/$driver.err"
    lines="$(wc -l <"$work/$driver.err")"
    [ -e /dev/snd ] || [ "$lines" -eq 1 ] || { fail "SDL_AUDIODRIVER=$driver wrote $lines lines:"; cat "$work/$driver.err"; }
done
[ "$failures" -eq 0 ] && echo "all good" || echo "$failures failures"
[ "$failures" -eq 0 ]
