#!/usr/bin/env bash
# Start-up and memory of the real game under Xvfb (a host without a GPU):
# the time from starting the program to its first title frame on screen
# (median of five), and its peak resident memory (VmHWM) once the title
# screen shows. Not a test: it prints figures for the README.
#
#   scripts/measure-startup.sh [path/to/veklija] [game option]...
#
# The probe (python3 with Xlib through ctypes, set up before the clock
# starts) launches the game itself, then reads one pixel of the screen
# where the title screen's yellow will be, with XGetImage, every 0.5 ms;
# between reads it sleeps, so that it takes no CPU the game needs. The
# figure is thus an upper bound by at most 0.5 ms plus one X round trip.
# The environment goes through to the game (SDL_AUDIODRIVER, ...).
set -euo pipefail
cd "$(dirname "$0")/.."
game="${1:-build/veklija}"
[ $# -gt 0 ] && shift
[ -x "$game" ] || { echo "no game binary at $game (build first)"; exit 1; }
command -v Xvfb >/dev/null || { echo "Xvfb is needed"; exit 1; }

work="$(mktemp -d)"
xvfb_pid=""
cleanup() {
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
mkfifo "$work/displayfd"
Xvfb -displayfd 3 -screen 0 1600x1200x24 -nolisten tcp 3>"$work/displayfd" 2>/dev/null &
xvfb_pid=$!
read -r -t 10 number <"$work/displayfd"
export DISPLAY=":$number"

python3 - "$game" "$@" <<'PY'
import ctypes, os, signal, statistics, subprocess, sys, time

x11 = ctypes.CDLL("libX11.so.6")
x11.XOpenDisplay.restype = ctypes.c_void_p
x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
x11.XDefaultRootWindow.restype = ctypes.c_ulong
x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
x11.XGetImage.restype = ctypes.POINTER(ctypes.c_void_p)
x11.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                          ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
x11.XFree.argtypes = [ctypes.c_void_p]
display = x11.XOpenDisplay(None)
root = x11.XDefaultRootWindow(display)
ZPixmap, AllPlanes = 2, 0xFFFFFFFF
# The 2x window is centred on the 1600 x 1200 screen at 160,120; its title
# screen is yellow near the top left corner.
X, Y, YELLOW = 160 + 20, 120 + 20, 0xFFFF55

def pixel():
    image = x11.XGetImage(display, root, X, Y, 1, 1, AllPlanes, ZPixmap)
    if not image:
        return None
    data = ctypes.cast(image[2], ctypes.POINTER(ctypes.c_uint32))  # XImage: 4 ints, then char* data
    value = data[0] & 0xFFFFFF
    x11.XFree(image[2])
    x11.XFree(image)
    return value

def peak_kb(pid):
    for line in open("/proc/%d/status" % pid):
        if line.startswith("VmHWM:"):
            return int(line.split()[1])
    return 0

times, peaks = [], []
for run in range(5):
    assert pixel() != YELLOW
    start = time.perf_counter()
    game = subprocess.Popen(sys.argv[1:], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    while pixel() != YELLOW:
        if time.perf_counter() - start > 10:
            sys.exit("no title screen within 10 s")
        time.sleep(0.0005)
    times.append((time.perf_counter() - start) * 1000)
    time.sleep(1.0)
    peaks.append(peak_kb(game.pid) / 1024)
    game.send_signal(signal.SIGTERM)
    game.wait()
    time.sleep(0.3)
print("start-up to the first title frame: median %.0f ms (runs: %s)" % (statistics.median(times), ", ".join("%.0f" % t for t in times)))
print("peak resident memory (VmHWM): median %.1f MB (runs: %s)" % (statistics.median(peaks), ", ".join("%.1f" % p for p in peaks)))
PY
