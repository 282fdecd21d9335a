#!/usr/bin/env python3
"""Key-to-picture probe for the real game window (scripts/measure-key-to-picture.sh
starts the game under Xvfb and runs this).

It starts a game with Space, then presses Right and Left in turn, each press
at a random moment (uniform over a frame and more, so every phase against
the game's 60 Hz clock is hit), and times from the XTest key event to the
moment the cursor frame's pixel on the screen changes: the left edge of the
cursor's starting cell (col 3, row 5 of the well) turns black when the
cursor moves right and white again when it comes back.

How it is taken: the key goes in with XTestFakeKeyEvent and XFlush, the clock
is read just before; then one pixel is read back with XGetImage in a tight
loop, no sleep between reads, each look a round trip to the X server of some
50 to 100 us (the figures include the resolution printed). The loop keeps one
core of its own busy and asks the X server for a 1 x 1 image at a time, a
small request the server serves between the game's own; the game runs on
another core (the machine has many); with a 0.2 ms sleep between reads the
figures came out the same within that blur. Each key is released once the change is
seen, and the next press comes 25 to 25 + 16.7 ms after that.

With `title` it stays on the title screen instead: I, timed to the first
page of the instructions (a pixel of the title's yellow, at 50,200, that
the instructions' grey panel covers), then three Spaces back to the title
(not timed) before the next I. The title screen only polls the keyboard and
the mouse, so nothing there waits for a tick.

Usage: key_to_picture.py WINDOW_ID [PRESSES, default 100] [title]
Prints one "latency_ms V" line per press, then a summary."""
import ctypes
import ctypes.util
import random
import statistics
import sys
import time

SCREEN_W, SCREEN_H = 640, 480
# The left edge of the cursor frame around cell (3, 5): x = 3 * 39 + 203 - 1,
# half-way down the cell's side (rows 202..240).
PROBE = (319, 221)
WHITE, BLACK = 0xFFFFFF, 0x000000
FRAME_MS = 1000 / 60


class XWindowAttributes(ctypes.Structure):
    _fields_ = [("x", ctypes.c_int), ("y", ctypes.c_int), ("width", ctypes.c_int), ("height", ctypes.c_int),
                ("border_width", ctypes.c_int), ("depth", ctypes.c_int), ("visual", ctypes.c_void_p),
                ("root", ctypes.c_ulong), ("c_class", ctypes.c_int), ("bit_gravity", ctypes.c_int),
                ("win_gravity", ctypes.c_int), ("backing_store", ctypes.c_int),
                ("backing_planes", ctypes.c_ulong), ("backing_pixel", ctypes.c_ulong),
                ("save_under", ctypes.c_int), ("colormap", ctypes.c_ulong), ("map_installed", ctypes.c_int),
                ("map_state", ctypes.c_int), ("all_event_masks", ctypes.c_long),
                ("your_event_mask", ctypes.c_long), ("do_not_propagate_mask", ctypes.c_long),
                ("override_redirect", ctypes.c_int), ("screen", ctypes.c_void_p)]


def load_x():
    x = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
    xtst = ctypes.CDLL(ctypes.util.find_library("Xtst") or "libXtst.so.6")
    x.XOpenDisplay.restype = ctypes.c_void_p
    x.XGetImage.restype = ctypes.c_void_p
    x.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                            ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
    x.XGetPixel.restype = ctypes.c_ulong
    x.XGetPixel.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int]
    x.XFree.argtypes = [ctypes.c_void_p]
    x.XFlush.argtypes = [ctypes.c_void_p]
    x.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
    x.XStringToKeysym.restype = ctypes.c_ulong
    x.XStringToKeysym.argtypes = [ctypes.c_char_p]
    x.XKeysymToKeycode.restype = ctypes.c_ubyte
    x.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
    x.XSetInputFocus.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_ulong]
    x.XGetWindowAttributes.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(XWindowAttributes)]
    xtst.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
    return x, xtst


class Probe:
    def __init__(self, window, point=None):
        self.x, self.xtst = load_x()
        self.display = self.x.XOpenDisplay(None)
        if not self.display:
            raise SystemExit("no X display")
        self.window = window
        attributes = XWindowAttributes()
        self.x.XGetWindowAttributes(self.display, window, ctypes.byref(attributes))
        # The picture's place in the window: the largest scale that fits,
        # centred (a whole multiple of 640 x 480 in the default window).
        scale = min(attributes.width / SCREEN_W, attributes.height / SCREEN_H)
        left = (attributes.width - SCREEN_W * scale) / 2
        top = (attributes.height - SCREEN_H * scale) / 2
        point = point or PROBE
        self.px = int(left + (point[0] + 0.5) * scale)
        self.py = int(top + (point[1] + 0.5) * scale)
        self.scale = scale

    def pixel(self):
        image = self.x.XGetImage(self.display, self.window, self.px, self.py, 1, 1, 0xFFFFFFFF, 2)  # ZPixmap
        value = self.x.XGetPixel(image, 0, 0) & 0xFFFFFF
        data = ctypes.cast(image + 16, ctypes.POINTER(ctypes.c_void_p))[0]
        self.x.XFree(data)
        self.x.XFree(image)
        return value

    def key(self, name, down):
        code = self.x.XKeysymToKeycode(self.display, self.x.XStringToKeysym(name.encode()))
        self.xtst.XTestFakeKeyEvent(self.display, code, 1 if down else 0, 0)
        self.x.XFlush(self.display)

    def tap(self, name):
        self.key(name, True)
        self.key(name, False)

    def wait_for(self, wanted, timeout_s):
        """Reads the pixel until it is `wanted`; returns (seconds when seen,
        reads, seconds of the last read, seconds of all reads) or None."""
        end = time.perf_counter() + timeout_s
        reads = 0
        start = before = time.perf_counter()
        while True:
            value = self.pixel()
            now = time.perf_counter()
            reads += 1
            if value == wanted:
                return now, reads, now - before, now - start
            if now > end:
                return None
            before = now


def quantile(values, q):
    ordered = sorted(values)
    return ordered[min(len(ordered) - 1, int(round(q * (len(ordered) - 1))))]


TITLE_PROBE = (50, 200)
TITLE_YELLOW, PANEL_GREY = 0xFFFF55, 0xAAAAAA


def summary(presses, latencies, missed, probe, intervals, reads, reading_s):
    print("presses %d, seen %d, missed %d (window scale %.2f, pixel %d,%d)"
          % (presses, len(latencies), missed, probe.scale, probe.px, probe.py))
    print("key_to_picture_ms min %.2f median %.2f p90 %.2f max %.2f mean %.2f"
          % (min(latencies), statistics.median(latencies), quantile(latencies, 0.9), max(latencies),
             statistics.mean(latencies)))
    print("read_ms mean %.3f over %d reads; the read that saw the change: median %.3f max %.3f"
          % (reading_s * 1000 / reads, reads, statistics.median(intervals), max(intervals)))


def title(window, presses):
    probe = Probe(window, TITLE_PROBE)
    probe.x.XSetInputFocus(probe.display, window, 1, 0)
    probe.x.XSync(probe.display, 0)
    time.sleep(1.0)
    if probe.wait_for(TITLE_YELLOW, 5) is None:
        print("no title screen (pixel %06x)" % probe.pixel())
        return 1
    rng = random.Random(1)
    latencies, intervals = [], []
    reads, reading_s, missed = 0, 0.0, 0
    for n in range(presses):
        t0 = time.perf_counter()
        probe.key("i", True)
        seen = probe.wait_for(PANEL_GREY, 0.5)
        probe.key("i", False)
        if seen is None:
            missed += 1
            print("press %d: no change within 500 ms" % n)
        else:
            latencies.append((seen[0] - t0) * 1000)
            intervals.append(seen[2] * 1000)
            reads += seen[1]
            reading_s += seen[3]
            print("latency_ms %.3f" % latencies[-1])
        for _ in range(3):
            time.sleep(0.05)
            probe.tap("space")
        if probe.wait_for(TITLE_YELLOW, 2) is None:
            print("the title screen did not come back")
            return 1
        time.sleep(0.025 + rng.random() * FRAME_MS / 1000)
    if not latencies:
        return 1
    summary(presses, latencies, missed, probe, intervals, reads, reading_s)
    return 0 if missed == 0 else 1


def main():
    window = int(sys.argv[1], 0)
    presses = int(sys.argv[2]) if len(sys.argv) > 2 else 100
    if len(sys.argv) > 3 and sys.argv[3] == "title":
        return title(window, presses)
    probe = Probe(window)
    probe.x.XSetInputFocus(probe.display, window, 1, 0)  # RevertToPointerRoot, CurrentTime
    probe.x.XSync(probe.display, 0)
    time.sleep(1.0)
    probe.tap("space")  # any key but Esc starts a game at level 1 from the title screen
    if probe.wait_for(WHITE, 5) is None:
        print("the game did not start: no cursor frame at its starting cell (pixel %06x)" % probe.pixel())
        return 1
    time.sleep(0.5)
    rng = random.Random(1)
    latencies = []
    intervals = []
    reads = 0
    reading_s = 0.0
    missed = 0
    for n in range(presses):
        name, wanted = ("Right", BLACK) if n % 2 == 0 else ("Left", WHITE)
        t0 = time.perf_counter()
        probe.key(name, True)
        seen = probe.wait_for(wanted, 0.5)
        probe.key(name, False)
        if seen is None:
            missed += 1
            print("press %d (%s): no change within 500 ms" % (n, name))
            # Put the cursor back at its cell before going on.
            if probe.wait_for(wanted, 1.0) is None:
                return 1
        else:
            latencies.append((seen[0] - t0) * 1000)
            intervals.append(seen[2] * 1000)
            reads += seen[1]
            reading_s += seen[3]
            print("latency_ms %.3f" % latencies[-1])
        time.sleep(0.025 + rng.random() * FRAME_MS / 1000)
    if not latencies:
        return 1
    summary(presses, latencies, missed, probe, intervals, reads, reading_s)
    return 0 if missed == 0 else 1


if __name__ == "__main__":
    sys.exit(main())
