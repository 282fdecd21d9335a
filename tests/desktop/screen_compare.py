#!/usr/bin/env python3
"""Compares the real window with a 640 x 480 reference shot.
Usage: screen_compare.py WINDOW REFERENCE LEFT TOP SCALE POINTER_X POINTER_Y [TIMEOUT_S]
Grabs the window (import -window), compares, and grabs again until the
pictures agree or TIMEOUT_S (default 30) has passed: a change shows within a
frame, but a busy machine (tests side by side on two cores) may show it late. The picture sits at LEFT,TOP in
the window, SCALE screen pixels per game pixel; everything around it must be
black. Each game pixel must match the reference, except under the arrow
pointer, whose tip must be drawn at POINTER_X,POINTER_Y.

retry_until_equal is the grab-compare-retry loop every real-window picture
check shares (full_run_screen.py too), wait_for the wait every other
helper's look shares (full_run_play.py, full_run_sound.py)."""
import os
import subprocess
import sys
import tempfile
import time


def retry_until_equal(attempt, timeout_s, pause_s=0.2):
    """Calls attempt() (which grabs and compares, returning a list of
    problems) until it finds none or timeout_s has passed; at least once.
    Returns (problems of the last attempt, number of attempts)."""
    deadline = time.monotonic() + timeout_s
    tries = 0
    while True:
        tries += 1
        problems = attempt()
        if not problems or time.monotonic() >= deadline:
            return problems, tries
        time.sleep(pause_s)  # polled


def wait_for(condition, timeout_s=30.0, pause_s=0.05):
    """Calls condition() until it holds (True) or timeout_s has passed
    (False): what a helper looks at, a busy machine shows late."""
    deadline = time.monotonic() + timeout_s
    while not condition():
        if time.monotonic() >= deadline:
            return False
        time.sleep(pause_s)  # polled
    return True


def rgb(path):
    size = subprocess.run(["identify", "-format", "%w %h", path], capture_output=True, text=True, check=True).stdout
    w, h = (int(v) for v in size.split())
    data = subprocess.run(["convert", path, "-depth", "8", "rgb:-"], capture_output=True, check=True).stdout
    return w, h, data


def problems_in(shot, r, left, top, scale, px, py):
    w, h, s = rgb(shot)
    at = lambda x, y: s[(y * w + x) * 3:(y * w + x) * 3 + 3]
    ref = lambda x, y: r[(y * 640 + x) * 3:(y * 640 + x) * 3 + 3]
    problems = []
    # Black borders (sampled every 7th pixel).
    for y in range(0, h, 7):
        for x in range(0, w, 7):
            inside = left <= x < left + 640 * scale and top <= y < top + 480 * scale
            if not inside and at(x, y) != b"\0\0\0":
                problems.append("border not black at %d,%d" % (x, y))
                break
        if problems:
            break
    if w < left + 640 * scale or h < top + 480 * scale:
        return problems + ["the window is %dx%d, too small for the picture there" % (w, h)]
    # Each game pixel: every screen pixel of its block has its colour.
    mismatches = 0
    for y in range(480):
        for x in range(640):
            if px <= x < px + 12 and py <= y < py + 17:
                continue
            want = ref(x, y)
            for dy in range(scale):
                for dx in range(scale):
                    if at(left + x * scale + dx, top + y * scale + dy) != want:
                        mismatches += 1
    if mismatches:
        problems.append("%d screen pixels differ from the reference" % mismatches)
    # The arrow: black tip, white inside.
    tip = at(left + px * scale, top + py * scale)
    inner = at(left + (px + 1) * scale, top + (py + 3) * scale)
    if tip != b"\0\0\0" or inner != b"\xff\xff\xff":
        problems.append("no arrow pointer at %d,%d" % (px, py))
    return problems


def main(window, reference, left, top, scale, px, py, timeout_s=30.0):
    rw, rh, r = rgb(reference)
    assert (rw, rh) == (640, 480), "reference is %dx%d" % (rw, rh)
    shot = os.path.join(tempfile.mkdtemp(), "shot.png")

    def attempt():
        subprocess.run(["import", "-window", str(window), shot], check=True, capture_output=True)
        return problems_in(shot, r, left, top, scale, px, py)

    try:
        problems, tries = retry_until_equal(attempt, timeout_s)
    finally:
        if os.path.exists(shot):
            os.remove(shot)
        os.rmdir(os.path.dirname(shot))
    for p in problems:
        print("FAIL: " + p)
    print("compared the window with %s: %s (%d grabs)" % (reference, "ok" if not problems else "different", tries))
    return 1 if problems else 0


if __name__ == "__main__":
    a = sys.argv
    if len(a) not in (8, 9):
        print(__doc__)
        sys.exit(2)
    sys.exit(main(a[1], a[2], *(int(v) for v in a[3:8]), *(float(v) for v in a[8:9])))
