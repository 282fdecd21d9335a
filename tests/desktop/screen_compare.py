#!/usr/bin/env python3
"""Compares a window screenshot with a 640 x 480 reference shot.
Usage: screen_compare.py SHOT REFERENCE LEFT TOP SCALE POINTER_X POINTER_Y
The picture sits at LEFT,TOP in the shot, SCALE screen pixels per game pixel;
everything around it must be black. Each game pixel must match the reference,
except under the arrow pointer, whose tip must be drawn at POINTER_X,POINTER_Y."""
import subprocess
import sys


def rgb(path):
    size = subprocess.run(["identify", "-format", "%w %h", path], capture_output=True, text=True, check=True).stdout
    w, h = (int(v) for v in size.split())
    data = subprocess.run(["convert", path, "-depth", "8", "rgb:-"], capture_output=True, check=True).stdout
    return w, h, data


def main(shot, reference, left, top, scale, px, py):
    w, h, s = rgb(shot)
    rw, rh, r = rgb(reference)
    assert (rw, rh) == (640, 480), "reference is %dx%d" % (rw, rh)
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
    for p in problems:
        print("FAIL: " + p)
    print("compared %s: %s" % (shot, "ok" if not problems else "different"))
    return 1 if problems else 0


if __name__ == "__main__":
    a = sys.argv
    sys.exit(main(a[1], a[2], *(int(v) for v in a[3:8])))
