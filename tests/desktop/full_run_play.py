#!/usr/bin/env python3
"""Plays a game in the real window, reading the well off the screen.

    full_run_play.py WINDOW [--wipe] [--destroys N] [--seconds S]
                     [--seed-between T0 T1 HEADLESS] [--grab FILE]

Destroys blocks with clicks and with arrows and Enter or Space, taking turns.
With --wipe it lines up one row of a single colour by destroying blocks under
it (the blocks above drop into the gaps) until the row is wiped; otherwise it
destroys N blocks (default 3). Then it moves the pointer off the well and
waits for the Game Over box. With --seed-between, the game seeded its blocks
from the PC's clock between the wall-clock seconds T0 and T1 (T0 the
program's start: the PC's clock may fall behind the wall, never ahead): its
blocks, one column after another from the right, must have the colours the
headless runner HEADLESS gives a game started with one of those seeds. With --grab, the window is
grabbed once (to FILE.png) when every column has a block, before the first
destroy; the well read off that grab and the seeds found go to FILE.json. Prints what it did; exits 1
when it could not do it within S seconds (default 100).
"""
import ctypes
import ctypes.util
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time

from screen_compare import wait_for

COLOURS = {b"\xff\x55\xff": 13, b"\xff\xff\x55": 14, b"\xff\xff\xff": 15, b"\0\0\0": 0}
LEFT, TOP, CELL = 203, 8, 39


class Screen:
    """Pixels of the window read straight from the X server, a few at a time:
    a whole-window grab keeps the server busy long enough to hold up the
    game's next frame, and with it the sound's timing."""

    def __init__(self, window):
        x = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
        x.XOpenDisplay.restype = ctypes.c_void_p
        x.XOpenDisplay.argtypes = [ctypes.c_char_p]
        x.XGetImage.restype = ctypes.c_void_p
        x.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                                ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
        x.XGetPixel.restype = ctypes.c_ulong
        x.XGetPixel.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int]
        x.XDestroyImage.argtypes = [ctypes.c_void_p]
        self.x = x
        self.display = x.XOpenDisplay(None)
        if not self.display:
            raise SystemExit("cannot open the display")
        self.window = int(window, 0)
        geometry = subprocess.run(["xdotool", "getwindowgeometry", "--shell", str(window)],
                                  capture_output=True, text=True, check=True).stdout
        g = dict(line.split("=") for line in geometry.split())
        w, h = int(g["WIDTH"]), int(g["HEIGHT"])
        self.scale = max(1, min(w // 640, h // 480))
        self.left = (w - 640 * self.scale) // 2
        self.top = (h - 480 * self.scale) // 2

    def area(self, x1, y1, x2, y2):
        """Game pixels x1..x2, y1..y2 as {(x, y): b"RGB"}."""
        s = self.scale
        image = self.x.XGetImage(self.display, self.window, self.left + x1 * s, self.top + y1 * s,
                                 (x2 - x1 + 1) * s, (y2 - y1 + 1) * s, 0xFFFFFFFF, 2)
        if not image:
            raise SystemExit("cannot read the window")
        out = {}
        for y in range(y1, y2 + 1):
            for x in range(x1, x2 + 1):
                v = self.x.XGetPixel(image, (x - x1) * s, (y - y1) * s)
                out[(x, y)] = bytes(((v >> 16) & 255, (v >> 8) & 255, v & 255))
        self.x.XDestroyImage(image)
        return out

    def pixel(self, x, y):
        return self.area(x, y, x, y)[(x, y)]


def cell_colour(pic, c, r):
    # Away from the centre, where the pointer rests after an arrow or a click.
    return COLOURS.get(pic.pixel(LEFT + CELL * c + 8, TOP + CELL * r + 8))


def board(pic):
    """board[c][r] as colour numbers, None where the cell is unreadable."""
    return [[cell_colour(pic, c, r) for r in range(12)] for c in range(6)]


def game_over(pic):
    return all(pic.pixel(x, 240) == b"\xaa\xaa\xaa" for x in (200, 300, 440))


def vek_points(pic):
    """The blue marks on the gauge: slot i is a bar at y = 70 + 4 i."""
    column = pic.area(530, 70, 530, 469)
    return sum(1 for i in range(100) if column[(530, 71 + 4 * i)] == b"\0\0\xaa")


def score_area(pic):
    return b"".join(v for _, v in sorted(pic.area(76, 218, 125, 233).items()))


def stacks(b):
    """Each column's resting run from the bottom up (colours)."""
    runs = []
    for c in range(6):
        run = []
        for r in range(11, -1, -1):
            if not b[c][r]:
                break
            run.append(b[c][r])
        runs.append(run)
    return runs


def plan(b, points):
    """The cheapest way to one row of one colour: (cost, row index from the
    bottom, colour, the number of blocks to destroy under it in each column)."""
    runs = stacks(b)
    best = None
    for j in range(4):
        for k in (13, 14, 15):
            cuts = []
            for run in runs:
                depth = next((i - j for i in range(j, len(run)) if run[i] == k), None)
                if depth is None:
                    break
                cuts.append(depth)
            if len(cuts) == 6 and sum(cuts) <= points and (best is None or sum(cuts) < best[0]):
                best = (sum(cuts), j, k, cuts)
    return best


def column_stacks_from(headless, seed):
    """Each column's blocks from the bottom up (colours) once a game seeded
    with seed has filled its well untouched, as the headless runner plays it:
    seed N is what the clock answers, so the game seeds its generator with N.
    The well is full after 72 blocks, one every 80 ticks at the slowest."""
    work = tempfile.mkdtemp()
    try:
        script = "seed %d\nwait 2\nkey Space\nwait %d\nstate well.json\n" % (seed, 72 * 80 + 200)
        open(os.path.join(work, "well.txt"), "w").write(script)
        subprocess.run([headless, "well.txt"], cwd=work, check=True, capture_output=True)
        board = json.load(open(os.path.join(work, "well.json")))["board"]
    finally:
        shutil.rmtree(work, ignore_errors=True)
    return [list(reversed(column)) for column in board]


def seed_check(headless, runs, seeds):
    """Which of the seeds gives the stacks seen (before any destroy): each
    column's resting run is the bottom of that column in the full well."""
    found = []
    for seed in seeds:
        full = column_stacks_from(headless, seed)
        if all(full[c][:len(runs[c])] == runs[c] for c in range(6)):
            found.append(seed)
    return found


class Player:
    def __init__(self, window):
        self.window = window
        self.screen = Screen(window)
        self.cursor = None  # the cell the cursor is on, once known
        self.destroys = 0

    def look(self):
        return self.screen

    def to_window(self, x, y):
        p = self.screen
        return p.left + x * p.scale + p.scale // 2, p.top + y * p.scale + p.scale // 2

    def move(self, x, y):
        wx, wy = self.to_window(x, y)
        subprocess.run(["xdotool", "mousemove", "--window", str(self.window), str(wx), str(wy)], check=True)

    def destroy(self, c, r):
        """Destroys the block at c,r: by a click, or by arrows and then Enter
        or Space, in turn; returns once the gauge shows the point spent."""
        way = self.destroys % 3
        points = vek_points(self.screen)
        if way == 0 or self.cursor is None:
            # A player's click: a moment on the block, the button held 80 ms.
            self.move(LEFT + CELL * c + 19, TOP + CELL * r + 19)
            time.sleep(0.05)
            subprocess.run(["xdotool", "mousedown", "1"], check=True)
            time.sleep(0.08)
            subprocess.run(["xdotool", "mouseup", "1"], check=True)
            how = "click"
        else:
            keys = []
            cc, cr = self.cursor
            keys += ["Right" if c > cc else "Left"] * abs(c - cc)
            keys += ["Down" if r > cr else "Up"] * abs(r - cr)
            keys.append("space" if way == 1 else "Return")
            subprocess.run(["xdotool", "key", "--delay", "60", *keys], check=True)
            how = " ".join(keys)
        self.cursor = (c, r)
        self.destroys += 1
        print("      destroy %d,%d (%s)" % (c, r, how))
        # The game spends the point before its animation: the gauge changes
        # (a wipe it brings refills it) once the destroy is done.
        if not wait_for(lambda: vek_points(self.screen) != points or game_over(self.screen), 30):
            raise SystemExit("FAIL  waited 30 s for the gauge to show the destroy at %d,%d (%d points)" % (c, r, points))


def main(window, args):
    want_wipe = "--wipe" in args
    count = int(args[args.index("--destroys") + 1]) if "--destroys" in args else 3
    seconds = float(args[args.index("--seconds") + 1]) if "--seconds" in args else 100.0
    player = Player(window)
    deadline = time.time() + seconds
    # The game's screen, before its score and gauge are read: the gauge's marks.
    if not wait_for(lambda: vek_points(player.look()) > 0, 30):
        print("FAIL  waited 30 s for the game's screen (the gauge's blue marks)")
        return 1
    first = player.look()
    score0 = score_area(first)
    points = vek_points(first)
    print("      %d Vek points at the start" % points)
    wiped = False
    done = False
    seeds = None
    if "--seed-between" in args:
        i = args.index("--seed-between")
        seeds = range(int(args[i + 1]), int(args[i + 2]) + 1)
        headless = args[i + 3]
    grab_to = args[args.index("--grab") + 1] if "--grab" in args else None
    # Nothing is destroyed before every column has a block.
    while time.time() < deadline:
        b = board(player.look())
        if all(v is not None for col in b for v in col) and all(stacks(b)):
            break
        time.sleep(0.1)  # polled
    found = []
    if grab_to:
        from full_run_screen import Picture, grab
        b = board(Picture(*grab(window, grab_to + ".png")))
    if seeds is not None:
        found = seed_check(headless, stacks(b), seeds)
        print("%s the blocks' colours %s come from the seed %s (the clock's %d..%d)" % (
            "ok   " if found else "FAIL ", stacks(b), found or "none", seeds[0], seeds[-1]))
        if not found:
            return 1
    if grab_to:
        json.dump({"board": b, "seeds": found}, open(grab_to + ".json", "w"))
    while time.time() < deadline:
        pic = player.look()
        if game_over(pic):
            break  # and nothing more while the jingle plays
        if done:
            time.sleep(0.3)  # polled for the box
            continue
        if want_wipe and score_area(pic) != score0:
            wiped = True
            print("ok    a row was wiped after %d destroys" % player.destroys)
            # Each destroy spent a point, the row paid 6 back (level 6).
            now = vek_points(pic)
            want = min(100, points - player.destroys + 6)
            print("%s the gauge shows %d Vek points (%d)" % ("ok   " if now == want else "FAIL ", now, want))
            if now != want:
                return 1
        if want_wipe and wiped and player.destroys == 0:
            # The blocks lined up by themselves: one destroy all the same.
            runs = stacks(board(pic))
            c = max(range(6), key=lambda c: len(runs[c]))
            if runs[c]:
                player.destroy(c, 11)
                time.sleep(0.6)  # a player's pace; a look in the animation waits on (below)
            continue
        if want_wipe and not wiped:
            b = board(pic)
            if any(v is None for col in b for v in col):
                time.sleep(0.05)  # polled: a cell in an animation
                continue
            p = plan(b, points - player.destroys)
            if p is None or p[0] == 0:
                time.sleep(0.2)  # polled: no plan yet
                continue
            cuts = p[3]
            c = next(c for c in range(6) if cuts[c])
            # Any block under the target's one does; the lowest is as good.
            player.destroy(c, 11)
            # A player's pace: past the sweep and a wipe it may bring. A look
            # still in them finds a cell unreadable or a column short, and
            # waits on rather than plan.
            time.sleep(0.6)
            continue
        if not want_wipe and player.destroys < count:
            runs = stacks(board(pic))
            c = max(range(6), key=lambda c: len(runs[c]))
            if runs[c]:
                player.destroy(c, 11)
                time.sleep(0.4)  # a player's pace between destroys
                continue
            time.sleep(0.2)  # polled: no block to destroy yet
            continue
        player.move(20, 20)
        now = vek_points(pic)
        want = min(100, points - player.destroys + (6 if wiped else 0))
        ok = now == want
        print("%s %d blocks destroyed%s, the gauge went from %d to %d Vek points (%d)" % (
            "ok   " if ok else "FAIL ", player.destroys, ", a row wiped" if wiped else "", points, now, want))
        if not ok:
            return 1
        print("ok    waiting for the end of the game")
        done = True
    else:
        print("FAIL  the game did not end within %.0f s" % seconds)
        return 1
    print("ok    Game Over")
    if want_wipe and not wiped:
        print("FAIL  no row was wiped")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], sys.argv[2:]))
