#!/usr/bin/env python3
"""The real window against the headless runner's shots, for the full runs.

    full_run_screen.py expect WINDOW REFERENCE [options]

grabs the window (import -window), finds the 640 x 480 picture in it (the
largest whole multiple that fits, centred, black all round) and compares
every screen pixel with the reference shot scaled up the same way. Options:
  --pointer X Y        the arrow pointer's tip is at X,Y: its box is left out
  --only X1 Y1 X2 Y2   compare only this rectangle (may be repeated)
  --mask X1 Y1 X2 Y2   leave this rectangle out (may be repeated)
  --timeout S          grab again, 0.2 s apart, until it matches or S seconds
                       (default 30) have passed: a change shows within a
                       frame, a busy machine shows it late
  --keep DIR           on a mismatch, keep the last grab there
Rectangles are in game pixels, both corners included. Exits 1 on a mismatch.
"""
import os
import shutil
import subprocess
import sys
import tempfile

from screen_compare import retry_until_equal

W, H = 640, 480


def rgb(path, *convert_args):
    out = subprocess.run(["convert", path, *convert_args, "-depth", "8", "rgb:-"],
                         capture_output=True, check=True).stdout
    return out


def size(path):
    out = subprocess.run(["identify", "-format", "%w %h", path], capture_output=True, text=True, check=True).stdout
    w, h = (int(v) for v in out.split())
    return w, h


def grab(window, path):
    """The window's pixels now: (width, height, rgb bytes)."""
    subprocess.run(["import", "-window", str(window), path], check=True, capture_output=True)
    w, h = size(path)
    return w, h, rgb(path)


class Picture:
    """A grab with the game's picture located in it."""

    def __init__(self, w, h, data):
        self.w, self.h, self.data = w, h, data
        self.scale = max(1, min(w // W, h // H))
        self.left = (w - W * self.scale) // 2
        self.top = (h - H * self.scale) // 2

    def pixel(self, x, y):
        """The colour of game pixel x,y (its top-left screen pixel)."""
        sx, sy = self.left + x * self.scale, self.top + y * self.scale
        i = (sy * self.w + sx) * 3
        return self.data[i:i + 3]


def compare(picture, reference, only, masks):
    """Problems found, as lines of text (none when the pictures agree)."""
    s = picture.scale
    problems = []
    # Around the picture: black, sampled every 5th pixel.
    for y in range(0, picture.h, 5):
        for x in range(0, picture.w, 5):
            inside = picture.left <= x < picture.left + W * s and picture.top <= y < picture.top + H * s
            if not inside:
                i = (y * picture.w + x) * 3
                if picture.data[i:i + 3] != b"\0\0\0":
                    problems.append("border not black at %d,%d" % (x, y))
                    break
        if problems:
            break
    ref = rgb(reference, "-sample", "%d%%" % (100 * s))
    shot = bytearray(picture.data)
    want = bytearray(ref)
    # The picture's rows, cut out of the grab, so that both are W*s wide.
    rows = bytearray()
    for y in range(H * s):
        i = ((picture.top + y) * picture.w + picture.left) * 3
        rows += shot[i:i + W * s * 3]
    shot = rows
    stride = W * s * 3
    for x1, y1, x2, y2 in masks:
        x1, y1, x2, y2 = max(0, x1), max(0, y1), min(W - 1, x2), min(H - 1, y2)
        for y in range(y1 * s, (y2 + 1) * s):
            a, b = y * stride + x1 * s * 3, y * stride + (x2 + 1) * s * 3
            shot[a:b] = bytes(b - a)
            want[a:b] = bytes(b - a)
    regions = only or [(0, 0, W - 1, H - 1)]
    differ = 0
    box = [W, H, -1, -1]
    for x1, y1, x2, y2 in regions:
        for y in range(y1 * s, (y2 + 1) * s):
            a, b = y * stride + x1 * s * 3, y * stride + (x2 + 1) * s * 3
            if shot[a:b] == want[a:b]:
                continue
            for i in range(a, b, 3):
                if shot[i:i + 3] != want[i:i + 3]:
                    differ += 1
                    gx, gy = (i - y * stride) // 3 // s, y // s
                    box = [min(box[0], gx), min(box[1], gy), max(box[2], gx), max(box[3], gy)]
    if differ:
        problems.append("%d screen pixels differ, within %d,%d-%d,%d" % (differ, *box))
    return problems


def rectangles(args, flag):
    found = []
    for i, a in enumerate(args):
        if a == flag:
            found.append(tuple(int(v) for v in args[i + 1:i + 5]))
    return found


def option(args, flag, count, default):
    if flag in args:
        i = args.index(flag)
        return args[i + 1:i + 1 + count]
    return default


def expect(window, reference, args):
    masks = rectangles(args, "--mask")
    pointer = option(args, "--pointer", 2, None)
    if pointer:
        px, py = int(pointer[0]), int(pointer[1])
        masks.append((px - 1, py - 1, px + 12, py + 17))
    only = rectangles(args, "--only")
    timeout_s = float(option(args, "--timeout", 1, ["30"])[0])
    keep = option(args, "--keep", 1, [None])[0]
    work = tempfile.mkdtemp()
    try:
        path = os.path.join(work, "grab.png")
        problems, attempts = retry_until_equal(
            lambda: compare(Picture(*grab(window, path)), reference, only, masks), timeout_s)
        if not problems:
            print("ok    %s (%s)" % (os.path.basename(reference), "attempt %d" % attempts))
            return 0
        for p in problems:
            print("FAIL  %s: %s" % (os.path.basename(reference), p))
        if keep:
            os.makedirs(keep, exist_ok=True)
            shutil.copy(path, os.path.join(keep, "window-" + os.path.basename(reference)))
        return 1
    finally:
        shutil.rmtree(work)


if __name__ == "__main__":
    a = sys.argv
    if len(a) >= 4 and a[1] == "expect":
        sys.exit(expect(a[2], a[3], a[4:]))
    print(__doc__)
    sys.exit(2)
