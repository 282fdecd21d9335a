#!/usr/bin/env python3
"""Finds the game's sounds in a speaker capture of a whole run (raw 32-bit
float mono, 48 kHz, as SDL's disk audio driver writes it).

    full_run_sound.py CAPTURE [--destroys N] [--wipes N] [--jingle] [--silent]
    full_run_sound.py CAPTURE --await-jingle

The wave is cut at its zero crossings into half-cycles; each half-cycle is
named after the speaker pitch it belongs to (the timer's 1193181 Hz divided
by a whole divisor, for tones that are multiples of 50 Hz), consecutive
half-cycles of one pitch make a note, and the notes are matched against the
game's three sounds:
  destroy  1900, 1700, ..., 300, 100 Hz, one frame each (the cell's outline
           grows for ten frames; every other step's tone is replaced before
           a frame passes, so it never sounds)
  wipe     50, 100, ..., 950 Hz, one frame each (nineteen frames)
  jingle   400, 200, 100 Hz for 200, 200 and 300 ms (Game Over)
At least N destroys and N wipes and, with --jingle, one jingle must be found,
each in full at its pitches and lengths; with --silent nothing may be heard.
Prints what it measured; exits 1 when something is off. With --await-jingle
it only waits (up to 30 s) until the capture, still being written, holds a
Game Over jingle played out, and exits 1 when it does not.
"""
import math
import os
import struct
import sys

from screen_compare import wait_for

RATE = 48000
PIT = 1193181
FRAME_MS = 1000.0 / 60


def speaker_hz(hz):
    return PIT / (PIT // hz)


PITCHES = [50 * k for k in range(1, 41)]
HALF = {hz: RATE / speaker_hz(hz) / 2 for hz in PITCHES}


def name(half):
    """The pitch a half-cycle of this many samples belongs to, or None."""
    best = min(PITCHES, key=lambda hz: abs(HALF[hz] - half))
    return best if abs(HALF[best] - half) <= max(1.0, 0.02 * HALF[best]) else None


def notes_of(y):
    """[(hz, start_ms, length_ms, half-cycles)] for the runs of half-cycles of
    one pitch, and the number of stray half-cycles (no pitch, yet short
    enough to be inside a sound)."""
    edges = []
    for i in range(1, len(y)):
        if (y[i - 1] < 0) != (y[i] < 0) and abs(y[i - 1] - y[i]) > 1e-3:
            edges.append(i - 1 + y[i - 1] / (y[i - 1] - y[i]))
    notes = []
    strays = 0
    for k in range(1, len(edges)):
        a, b = edges[k - 1], edges[k]
        hz = name(b - a)
        if hz is None:
            if b - a < HALF[50] * 1.1:
                strays += 1
            continue
        if notes and notes[-1][0] == hz and abs(notes[-1][1] + notes[-1][2] - a) < 0.5:
            n = notes[-1]
            notes[-1] = (hz, n[1], b - n[1], n[3] + 1)
        else:
            notes.append((hz, a, b - a, 1))
    ms = 1000.0 / RATE
    return [(hz, s * ms, l * ms, c) for hz, s, l, c in notes], strays


def find(notes, pattern, between=None):
    """Each place where the notes run through the pattern's pitches in order
    with no gap and no other note between: lists of notes. between(k) names
    a pitch that may sound for a moment after step k (a tone replaced while
    the game drew, before the frame's wait); such a note counts into step k."""
    found = []
    i = 0
    while i < len(notes):
        run = []
        j = i
        for k, hz in enumerate(pattern):
            if j >= len(notes) or notes[j][0] != hz or (run and abs(notes[j][1] - (run[-1][1] + run[-1][2])) >= 1.0):
                run = None
                break
            step = notes[j]
            j += 1
            extra = between(k) if between else None
            if (extra and j < len(notes) and notes[j][0] == extra and notes[j][2] <= 8.0
                    and abs(notes[j][1] - (step[1] + step[2])) < 1.0):
                step = (hz, step[1], step[2] + notes[j][2], step[3], step, notes[j])
                j += 1
            run.append(step)
        if run:
            found.append(run)
            i = j
        else:
            i += 1
    return found


def jingle_played_out(path):
    """Whether the capture's last seconds hold the jingle's three notes and
    50 ms of the capture after its last: the tone has stopped."""
    try:
        size = os.path.getsize(path)
        with open(path, "rb") as f:
            f.seek(max(0, size - 8 * RATE * 4) // 4 * 4)  # the last 8 s
            data = f.read()
    except OSError:
        return False
    y = struct.unpack("<%df" % (len(data) // 4), data[: len(data) // 4 * 4])
    notes, _ = notes_of(y)
    captured_ms = len(y) * 1000.0 / RATE
    return any(captured_ms - (run[-1][1] + run[-1][2]) >= 50 for run in find(notes, [400, 200, 100]))


def await_jingle(path, timeout_s=30.0):
    if wait_for(lambda: jingle_played_out(path), timeout_s, 0.2):
        return 0
    print("FAIL  waited %.0f s for the Game Over jingle to be played out in %s" % (timeout_s, path))
    return 1


def main(path, args):
    if "--await-jingle" in args:
        return await_jingle(path)
    data = open(path, "rb").read()
    y = struct.unpack("<%df" % (len(data) // 4), data[: len(data) // 4 * 4])
    failures = []

    def check(ok, what):
        print(("ok    " if ok else "FAIL  ") + what)
        if not ok:
            failures.append(what)

    peak = max((abs(v) for v in y), default=0.0)
    print("      %.2f s captured, peak %.4f" % (len(y) / RATE, peak))
    if "--silent" in args:
        check(len(y) > RATE, "the capture covers the run (%.1f s)" % (len(y) / RATE))
        check(peak < 1e-4, "nothing was heard (peak %.6f)" % peak)
        return 1 if failures else 0

    notes, strays = notes_of(y)
    destroy = find(notes, list(range(1900, 0, -200)), lambda k: 1800 - 200 * k if k < 9 else None)
    wipe = find(notes, list(range(50, 1000, 50)))
    jingle = find(notes, [400, 200, 100])

    def frames(run, what, count):
        """Each step lasts a frame: a new pitch takes over at the next
        half-cycle of the old one, so a step may be a half-cycle long or
        short. The sound follows the game's virtual clock, so however late
        the game wakes on a busy machine, each step is a frame to its
        half-cycles and a millisecond."""
        lengths = [n[2] for n in run]
        inner = run[1:-1]
        late = [k + 1 for k, n in enumerate(inner) if abs(n[2] - FRAME_MS) > 2 * HALF[n[0]] * 1000.0 / RATE + 1]
        total = run[-1][1] + run[-1][2] - run[0][1]
        mean = sum(n[2] for n in inner) / len(inner)
        print("      %s at %.3f s: steps %s ms, on average %.2f" % (
            what, run[0][1] / 1000, " ".join("%.1f" % l for l in lengths), mean))
        short = min(n[2] for n in inner)
        long = max(n[2] for n in inner)
        check(not late, "%s: every step lasts a frame to its half-cycles and 1 ms (%.1f to %.1f ms%s)" % (
            what, short, long, ", off at step " + ", ".join(map(str, late)) if late else ""))
        want = count * FRAME_MS
        # From the first crossing to the last, a half-cycle or so either way.
        slack = 12
        check(-slack <= total - want <= slack, "%s: lasts %.1f ms (%d frames, %.1f)" % (what, total, count, want))
        # Pitch over each step's whole half-cycles.
        off = [abs(1000.0 / RATE * HALF[n[0]] * n[3] - n[2]) / n[2] for n in run if len(n) == 4]
        check(max(off) < 0.01, "%s: every step at its pitch (worst %.2f %% off)" % (what, 100 * max(off)))

    check(len(destroy) >= int(args[args.index("--destroys") + 1]) if "--destroys" in args else True,
          "%d destroy sweeps found (1900 Hz falling to 100 Hz)" % len(destroy))
    for run in destroy:
        frames(run, "destroy", 10)
    check(len(wipe) >= int(args[args.index("--wipes") + 1]) if "--wipes" in args else True,
          "%d wipe sweeps found (50 Hz rising to 950 Hz)" % len(wipe))
    for run in wipe:
        frames(run, "wipe", 19)
    if "--jingle" in args:
        check(len(jingle) == 1, "%d Game Over jingle found" % len(jingle))
        for run in jingle:
            print("      jingle at %.3f s: %s" % (run[0][1] / 1000, ", ".join(
                "%d Hz %.1f ms" % (n[0], n[2]) for n in run)))
            # The wave starts from silence and ends in it, where no zero
            # crossing bounds it: the jingle begins at its first sample that
            # is not zero and ends after the last edge that reaches half its
            # level, which is up to a half-cycle before the tone stopped.
            ms = 1000.0 / RATE
            a = int(run[0][1] / ms)
            begin = next(i for i in range(a - int(0.005 * RATE), a + 1) if abs(y[i]) > 1e-4) * ms
            b = int((run[-1][1] + run[-1][2]) / ms)
            level = max(abs(v) for v in y[b - RATE // 20:b])
            end = max(i for i in range(b - RATE // 100, b + RATE // 50) if abs(y[i]) >= 0.5 * level) * ms
            lengths = [run[1][1] - begin, run[1][2], end - run[2][1]]
            half_ms = {hz: HALF[hz] * 1000.0 / RATE for hz in (400, 200, 100)}
            # A note ends where the next pitch takes over, up to a half-cycle
            # of it late; the last one's end is found up to a half-cycle
            # early: to that and a millisecond.
            short = [1, 1 + half_ms[400], 1 + half_ms[200] + 2 * half_ms[100]]
            long = [1 + half_ms[400], 1 + half_ms[200], 1]
            for n, length, want, early, late in zip(run, lengths, (200, 200, 300), short, long):
                hz = 1000.0 * n[3] / (2 * n[2])
                check(-early <= length - want <= late, "jingle: %d Hz lasts %.2f ms (%d, -%.2f +%.2f)"
                      % (n[0], length, want, early, late))
                check(abs(hz - speaker_hz(n[0])) <= 0.005 * speaker_hz(n[0]),
                      "jingle: %d Hz measured %.2f Hz" % (n[0], hz))
            total = sum(lengths)
            early_total = 1 + 2 * half_ms[100]
            check(-early_total <= total - 700 <= 1, "jingle: lasts %.2f ms in all (700, -%.2f +1)" % (total, early_total))
            db = 20 * math.log10(max(abs(v) for v in y[int(run[0][1] * RATE / 1000):int(run[-1][1] * RATE / 1000)]))
            check(abs(db + 12) <= 1.5, "jingle peaks at %.2f dBFS (-12 +- 1.5)" % db)
    # Every note heard belongs to one of the sounds found.
    heard = set()
    for run in destroy + wipe + jingle:
        for n in run:
            heard.update(n[4:] if len(n) > 4 else [n])
    used = len(heard)
    # A lone half-cycle is no note: a tone's stop ramp can look like one.
    others = [n for n in notes if n not in heard and n[3] > 1]
    check(not others, "no other notes (%d of %d outside the sounds%s)" % (
        len(others), len(notes), ": " + ", ".join("%d Hz at %.3f s" % (n[0], n[1] / 1000) for n in others[:6])
        if others else ""))
    print("      %d notes in sounds, %d stray half-cycles" % (used, strays))
    if failures:
        print("      the notes heard: " + ", ".join("%d Hz %.1f ms at %.3f s" % (n[0], n[2], n[1] / 1000)
                                                  for n in notes if n[3] > 1))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], sys.argv[2:]))
