#!/usr/bin/env python3
"""Measures how a window shot shows the 640 x 480 picture.
Usage: scaling_check.py SHOT REFERENCE X Y W H
The picture is expected at X,Y, W x H output pixels, black around it. The
shot is held against the reference (the headless runner's title screen; the
pointer's corner, 320..332 x 240..257, is left out) along every other source
row and column that is the same as its neighbours on either side:
- edge width: runs of output pixels that are none of the colours of the
  source pixels under and beside them (none for a whole multiple; at most 2
  for sharp scaling (a source pixel thinner than the filter's reach can show
  as two mixed pixels), where plain bilinear blurs over more);
- block width: each source pixel's width in output pixels, a mixed pixel
  counting by its share of the colour; every block must be within 0.5 of
  W/640 (nearest-neighbour alone gives blocks one pixel apart at 1.6x).
Prints the figures; exits 1 when one is off."""
import math
import subprocess
import sys


def rgb(path):
    size = subprocess.run(["identify", "-format", "%w %h", path], capture_output=True, text=True, check=True).stdout
    w, h = (int(v) for v in size.split())
    data = subprocess.run(["convert", path, "-depth", "8", "rgb:-"], capture_output=True, check=True).stdout
    return w, h, data


def main(shot, reference, X, Y, W, H):
    sw, sh, s = rgb(shot)
    rw, rh, r = rgb(reference)
    at = lambda x, y: s[(y * sw + x) * 3:(y * sw + x) * 3 + 3]
    ref = lambda x, y: r[(y * rw + x) * 3:(y * rw + x) * 3 + 3]
    problems = []
    # Where the picture is: the box of everything not black.
    xs = [x for x in range(sw) if any(at(x, y) != b"\0\0\0" for y in range(0, sh, 3))]
    ys = [y for y in range(sh) if any(at(x, y) != b"\0\0\0" for x in range(0, sw, 3))]
    box = (xs[0], ys[0], xs[-1] - xs[0] + 1, ys[-1] - ys[0] + 1) if xs and ys else None
    if box != (X, Y, W, H):
        problems.append("picture at %s, expected %s" % (box, (X, Y, W, H)))

    def line(length, source_length, out, src):  # out(i), src(j): colours along one output / source line
        edges, widths = [], []
        f = length / source_length
        # Runs of mixed pixels: neither colour of the source pixels near them.
        run = 0
        for i in range(length):
            j = int((i + 0.5) / f)
            near = {src(k) for k in (j - 1, j, j + 1) if 0 <= k < source_length}
            if out(i) in near:
                if run:
                    edges.append(run)
                run = 0
            else:
                run += 1
        if run:
            edges.append(run)
        # Block widths of source pixels whose neighbours both differ from them.
        for j in range(1, source_length - 1):
            c, a, b = src(j), src(j - 1), src(j + 1)
            if a == c or b == c:
                continue
            width = 0.0
            for i in range(max(0, math.floor(j * f)), min(length, math.ceil((j + 1) * f))):  # pixels over the block
                p = out(i)
                if p == c:
                    width += 1
                    continue
                for other in (a, b):
                    k = max(range(3), key=lambda ch: abs(c[ch] - other[ch]))
                    span = c[k] - other[k]
                    share = (p[k] - other[k]) / span if span else 0
                    # A mixed pixel sits between exactly these two colours.
                    if 0 < share < 1 and all(min(c[ch], other[ch]) - 2 <= p[ch] <= max(c[ch], other[ch]) + 2 for ch in range(3)):
                        width += share
                        break
            widths.append(width)
        return edges, widths

    pointer = lambda x, y: 318 <= x <= 334 and 238 <= y <= 259
    edges, widths = [], []
    # Only lines whose neighbours on either side are the same in the
    # reference: there the other direction's filtering cannot mix colours in.
    same_rows = lambda y: all(ref(x, y - 1) == ref(x, y) == ref(x, y + 1) for x in range(640))
    same_cols = lambda x: all(ref(x - 1, y) == ref(x, y) == ref(x + 1, y) for y in range(480))
    for sy in range(2, 479, 2):
        oy = Y + int((sy + 0.5) * H / 480)
        if pointer(320, sy) or not same_rows(sy):
            continue
        e, w = line(W, 640, lambda i: at(X + i, oy), lambda j: ref(j, sy))
        edges += e
        widths += w
    for sx in range(2, 639, 2):
        ox = X + int((sx + 0.5) * W / 640)
        if pointer(sx, 240) or not same_cols(sx):
            continue
        e, w = line(H, 480, lambda i: at(ox, Y + i), lambda j: ref(sx, j))
        edges += e
        widths += w
    f = W / 640.0
    allowed = 0 if W % 640 == 0 else 2
    worst = max(edges) if edges else 0
    print("picture %s; %d mixed runs: length %s; %d blocks: %.2f to %.2f output pixels for %.3f" % (
        box, len(edges), {v: edges.count(v) for v in sorted(set(edges))}, len(widths),
        min(widths, default=0), max(widths, default=0), f))
    if worst > allowed:
        problems.append("an edge %d pixels wide (at most %d)" % (worst, allowed))
    if widths and (min(widths) < f - 0.5 or max(widths) > f + 0.5):
        problems.append("blocks from %.2f to %.2f pixels wide for %.3f" % (min(widths), max(widths), f))
    for p in problems:
        print("FAIL: " + p)
    return 1 if problems else 0


if __name__ == "__main__":
    a = sys.argv
    sys.exit(main(a[1], a[2], *(int(v) for v in a[3:7])))
