#!/usr/bin/env python3
"""Finds a grab of a game in play among the headless runner's frames.

    full_run_match.py HEADLESS SCRIPT GRAB [--pointer X Y] [--frames N]

GRAB.json holds the well as read off the window's grab GRAB.png and the
seed the desktop's clock gave the game (full_run_play.py --grab). SCRIPT is
a headless script whose line "# the game starts" marks the key that starts
the game; everything up to that key is replayed with that seed, then the
state is taken after each of the next N frames (default 900): the frame whose well holds
the same blocks is shot, and the grab must equal that shot pixel for pixel
(the pointer's box at X,Y aside). Exits 1 when no frame matches or the
pictures differ.
"""
import json
import os
import shutil
import subprocess
import sys
import tempfile

from full_run_screen import Picture, compare, size, rgb


def prefix(script):
    lines = open(script).read().splitlines()
    mark = next(i for i, l in enumerate(lines) if l.strip() == "# the game starts")
    return lines[:mark + 2]


def main(headless, script, grab, args):
    frames = int(args[args.index("--frames") + 1]) if "--frames" in args else 900
    masks = []
    if "--pointer" in args:
        i = args.index("--pointer")
        px, py = int(args[i + 1]), int(args[i + 2])
        masks.append((px - 1, py - 1, px + 12, py + 17))
    seen = json.load(open(grab + ".json"))
    want = seen["board"]
    if len(seen["seeds"]) != 1:
        print("FAIL  the game's seed is not known: %s" % seen["seeds"])
        return 1
    seed = seen["seeds"][0]
    work = tempfile.mkdtemp()
    try:
        head = ["seed %d" % (int(seed) & 0xFFFF)] + prefix(script)
        steps = []
        for f in range(frames):
            steps += ["state s%04d.json" % f, "wait 1"]
        open(os.path.join(work, "states.txt"), "w").write("\n".join(head + steps) + "\n")
        subprocess.run([headless, "states.txt"], cwd=work, check=True, capture_output=True)
        match = None
        for f in range(frames):
            state = json.load(open(os.path.join(work, "s%04d.json" % f)))
            if state["board"] == want:
                match = f
                break
        if match is None:
            print("FAIL  no frame of the headless game with seed %d holds the well %s" % (int(seed) & 0xFFFF, want))
            return 1
        open(os.path.join(work, "shot.txt"), "w").write(
            "\n".join(head + ["wait %d" % match, "shot frame.png", "wait 1"]) + "\n")
        # The same opening shots again, over the first run's.
        subprocess.run([headless, "--overwrite", "shot.txt"], cwd=work, check=True, capture_output=True)
        w, h = size(grab + ".png")
        problems = compare(Picture(w, h, rgb(grab + ".png")), os.path.join(work, "frame.png"), [], masks)
        for p in problems:
            print("FAIL  the game in play: " + p)
        if not problems:
            print("ok    the game in play equals the headless game with seed %d, %d frames after its start"
                  % (int(seed) & 0xFFFF, match))
        return 1 if problems else 0
    finally:
        shutil.rmtree(work)


if __name__ == "__main__":
    a = sys.argv
    sys.exit(main(a[1], a[2], a[3], a[4:]))
