#!/usr/bin/env python3
"""Writes tests/sessions/golden_game.txt: a seeded game played for rows.

    scripts/plan-golden-game.py VEKLIJA_HEADLESS > tests/sessions/golden_game.txt

It plays as a patient player would: it looks at the well (a state dump of
the runner, at the moment it would decide), aims at the row and colour it
costs the fewest destroys to line up, and destroys the blocks in the way,
with the arrows and Enter or Space, or the mouse. After a level-up and one
more row it lets the well fill up to Game Over, goes back to the
title and leaves with Esc. The script is made once and committed; the tests
only replay it (scripts/make-golden-log.sh remakes its log).
"""

import json
import os
import struct
import subprocess
import sys
import tempfile
import zlib

CELL, LEFT, TOP = 39, 203, 8
ROWS_AFTER_LEVEL_UP = 1  # rows wiped at the new level before giving up
PAUSE_AT_SCORE = 40

HEADER = """\
# A whole seeded run, for the developer log every machine must reproduce
# (tests/sessions/golden_game.devlog): the title, the three instruction
# pages, the options (level 4 by key and by a click), a game played for rows
# with the arrows and Enter or Space and with the mouse, a pause, a level-up,
# then the well left to fill up to Game Over, back to the title and Esc.
# Written by scripts/plan-golden-game.py; replayed, never edited by hand.
"""

OPENING = """\
seed 20261231
mouse 2
wait 30
move 600 40
wait 20
key i
wait 30
key Space
wait 30
click 300 200
wait 30
key x
wait 30
key o
wait 20
key l
wait 10
key L
wait 10
click 380 335
wait 20
click 20 20
wait 30
key Enter
wait 30
"""


def centre(col, row):
    return LEFT + CELL * col + CELL // 2, TOP + CELL * row + CELL // 2


def look(headless, script):
    with tempfile.TemporaryDirectory() as work:
        with open(os.path.join(work, "s.txt"), "w") as f:
            f.write(script + "state now.json\n")
        subprocess.run([headless, "s.txt"], cwd=work, check=True, capture_output=True, timeout=120)
        with open(os.path.join(work, "now.json")) as f:
            return json.load(f)


def resting_stack(state, col):
    """The column's resting blocks from the bottom up."""
    stack = []
    for row in range(11, -1, -1):
        if state["board"][col][row] == 0 or state["falling"][col][row]:
            break
        stack.append(state["board"][col][row])
    return stack


def plan(state):
    """The block in the way, as (column, row), or None to wait.

    For each height of the stacks and each colour: how many destroys line
    that row up (in each column the blocks below the nearest block of that
    colour at or above the height go). A row every column can make is worked
    on when it costs no more than a wipe pays back; while none can, the
    player waits for blocks, unless the stacks grow tall, when the cheapest
    row that lacks a few is worked on anyway."""
    stacks = [resting_stack(state, c) for c in range(6)]
    whole, partial = None, None
    for height in range(12):
        for colour in (13, 14, 15):
            cost, missing, moves = 0, 0, []
            for c, s in enumerate(stacks):
                found = [i for i in range(height, len(s)) if s[i] == colour]
                if found:
                    cost += found[0] - height
                    if found[0] > height:
                        moves.append(c)
                else:
                    cost += max(0, len(s) - height)
                    missing += 1
                    if len(s) >= 8:
                        moves.append(c)
            if not moves:
                continue
            choice = (cost + 0.3 * height, height, moves)
            if missing == 0:
                whole = min(whole or choice, choice)
            else:
                partial = min(partial or choice, (choice[0] + 3 * missing, height, moves))
    tall = max(len(s) for s in stacks) >= 8
    if whole is not None and (whole[0] <= state["vek_per_row"] + 2 or tall):
        _, height, moves = whole
    elif tall and partial is not None:
        _, height, moves = partial
    else:
        return None
    return moves[0], 11 - height


class Player:
    def __init__(self, headless):
        self.headless = headless
        self.script = OPENING
        self.uses = 0
        self.paused = False

    def add(self, text):
        self.script += text

    def destroy(self, state, col, row):
        self.uses += 1
        if self.uses % 3 == 0:  # the mouse: hover there, click
            x, y = centre(col, row)
            self.add(f"move {x} {y}\nwait 2\nclick {x} {y}\nwait 12\nmove 600 40\nwait 2\n")
            return
        c, r = state["cursor_col"], state["cursor_row"]
        moves = ["Right"] * (col - c) + ["Left"] * (c - col) + ["Down"] * (row - r) + ["Up"] * (r - row)
        self.add("".join(f"key {m}\nwait 2\n" for m in moves))
        self.add(f"key {'Enter' if self.uses % 2 else 'Space'}\nwait 12\n")

    def play(self):
        levelled_at = None
        while True:
            state = look(self.headless, self.script)
            if state["quit_game"] or not state["graphics_mode"]:
                raise SystemExit("the game ended before its Game Over")
            if levelled_at is None and state["level"] > 4:
                levelled_at = state["score"]
            if not self.paused and state["score"] >= PAUSE_AT_SCORE:
                self.paused = True
                self.add("key Tab\nwait 90\nkey x\nwait 10\n")
                continue
            if levelled_at is not None and state["score"] >= levelled_at + 10 * ROWS_AFTER_LEVEL_UP:
                return self.give_up()
            if any(state["board"][c][0] for c in range(6)) and self.game_over_shown():
                raise SystemExit(f"Game Over at {state['score']} points")
            target = plan(state) if state["vek_points"] > 0 else None
            if target is None:
                self.add("wait 10\n")
            else:
                self.destroy(state, *target)
            if state["frame"] > 60 * 240:
                raise SystemExit("no level-up in four minutes")

    def give_up(self):
        # Wait for the Game Over box, then a key once its jingle is over.
        while not self.game_over_shown():
            self.add("wait 30\n")
            if look(self.headless, self.script)["frame"] > 60 * 270:
                raise SystemExit("no Game Over in time")
        self.add("wait 90\nkey Space\nwait 60\nkey Esc\nwait 30\n")
        return HEADER + self.script

    def game_over_shown(self):
        """The box's light grey over the backdrop left of the well."""
        with tempfile.TemporaryDirectory() as work:
            with open(os.path.join(work, "s.txt"), "w") as f:
                f.write(self.script + "shot now.png\n")
            subprocess.run([self.headless, "s.txt"], cwd=work, check=True, capture_output=True, timeout=120)
            return pixel(os.path.join(work, "now.png"), 195, 200) == 7


def pixel(path, x, y):
    """The colour number at (x, y) of the runner's 8-bit paletted shot."""
    data = open(path, "rb").read()
    pos, idat = 8, b""
    while pos < len(data):
        n = struct.unpack(">I", data[pos:pos + 4])[0]
        if data[pos + 4:pos + 8] == b"IDAT":
            idat += data[pos + 8:pos + 8 + n]
        pos += 12 + n
    raw = zlib.decompress(idat)
    stride = 641
    rows = []
    for r in range(y + 1):
        line = bytearray(raw[r * stride + 1:(r + 1) * stride])
        kind = raw[r * stride]
        prev = rows[-1] if rows else bytearray(640)
        for i in range(640):
            a = line[i - 1] if i else 0
            b, c = prev[i], prev[i - 1] if i else 0
            if kind == 1:
                line[i] = (line[i] + a) & 255
            elif kind == 2:
                line[i] = (line[i] + b) & 255
            elif kind == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif kind == 4:
                pa, pb, pc = abs(b - c), abs(a - c), abs(a + b - 2 * c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(line)
    return rows[y][x]


if __name__ == "__main__":
    sys.stdout.write(Player(sys.argv[1]).play())
