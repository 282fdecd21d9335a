#!/usr/bin/env python3
"""Holds a speaker capture (raw 32-bit float mono, 48 kHz, SDL's disk audio
driver) against the developer log of the same run (--dev-log: "tone T_US HZ").

    sound_vs_log.py CAPTURE DEVLOG [--tolerance-ms 1]

Each sound (from silence to silence) starts at exactly its sample: the
synth's fade-in begins there. Between sounds the device's sample clock may
be followed anew (the disk driver runs slower than the wall), never while a
sound plays, so inside a sound every change must land where the log's
virtual times put it, counted from the sound's onset: a new pitch at the
next half-cycle of the old one, within the tolerance; the end, loud until
the tolerance before it and silent from its fade and the speaker's decay on
(8 ms) to the next sound. Every sound in the log must be heard. Exits 1
when something is off.
"""
import struct
import sys

RATE = 48000


PIT = 1193181


def sounds_in_log(path):
    """Each sound that starts from silence: [(t_us, hz), ...] up to its 0."""
    sounds = []
    for line in open(path):
        parts = line.split()
        if not parts or parts[0] != "tone":
            continue
        t, hz = int(parts[1]), float(parts[2])
        if hz > 0 and (not sounds or sounds[-1][-1][1] == 0):
            sounds.append([])
        if sounds:
            sounds[-1].append((t, hz))
    return sounds


def main(args):
    tolerance = float(args[args.index("--tolerance-ms") + 1]) if "--tolerance-ms" in args else 1.0
    data = open(args[0], "rb").read()
    y = struct.unpack("<%df" % (len(data) // 4), data[: len(data) // 4 * 4])
    log = sounds_in_log(args[1])
    tol = int(tolerance * RATE / 1000)
    failures = []

    def fail(what):
        failures.append(what)
        print("FAIL  " + what)

    # Onsets: sound after at least 30 ms of digital silence.
    onsets = []
    last_loud = -RATE
    for i, v in enumerate(y):
        if abs(v) > 1e-4:
            if i - last_loud > RATE * 30 // 1000:
                onsets.append(i)
            last_loud = i
    print("      %d sounds in the log, %d heard" % (len(log), len(onsets)))
    if len(log) != len(onsets) or not log:
        print("FAIL  the capture's sounds do not match the log's")
        return 1
    worst = 0.0
    checked = [0]
    for k, (sound, onset) in enumerate(zip(log, onsets)):
        t0 = sound[0][0]
        at = lambda t: onset + (t - t0) * RATE / 1e6
        peak = max(abs(v) for v in y[onset:int(at(sound[-1][0]))])
        for j, ((t_old, hz_old), (t, hz)) in enumerate(zip(sound, sound[1:])):
            half = RATE / hz_old / 2
            want = at(t)
            t_next = sound[j + 2][0] if j + 2 < len(sound) else t
            # A pitch replaced within a few of its half-cycles (a sweep's
            # step the game redrew over) cannot be told from its neighbours.
            if (t - t_old) * RATE / 1e6 < 3 * half or (hz > 0 and (t_next - t) * RATE / 1e6 < 4 * RATE / hz / 2):
                continue
            checked[0] += 1
            if hz > 0:
                # The first edge of the new pitch: a half-cycle of its length ends there.
                new_half = RATE / hz / 2
                edges = [i - 1 + y[i - 1] / (y[i - 1] - y[i]) for i in range(int(want - tol - half), int(want + 2 * half + 4 * new_half + tol))
                         if (y[i - 1] < 0) != (y[i] < 0) and abs(y[i - 1] - y[i]) > 1e-3]
                start = next((b - new_half for a, b in zip(edges, edges[1:]) if abs((b - a) - new_half) <= max(1.0, 0.02 * new_half) and b - new_half >= a - 1), None)
                if start is None:
                    fail("sound %d: no %g Hz after %g Hz at %.3f s" % (k, hz, hz_old, want / RATE))
                    continue
                off = (start - want) * 1000 / RATE
                late_ok = half * 1000 / RATE + tolerance
                worst = max(worst, off if off < 0 else max(0.0, off - half * 1000 / RATE))
                if not -tolerance <= off <= late_ok:
                    fail("sound %d: %g Hz took over %.3f ms after its time (0 to a half-cycle, %.2f, +-%.1f)" % (
                        k, hz, off, half * 1000 / RATE, tolerance))
            else:
                before = y[int(want - tol - half - 2):int(want - tol)]
                if max(abs(v) for v in before) < 0.3 * peak:
                    fail("sound %d: quiet before its end at %.3f s" % (k, want / RATE))
                after_end = onsets[k + 1] if k + 1 < len(onsets) else len(y)
                after = y[int(want + RATE * 8 // 1000):after_end]
                if after and max(abs(v) for v in after) > 0.05 * peak:
                    fail("sound %d: still heard 8 ms after its end at %.3f s" % (k, want / RATE))
    print("%s %d changes in the %d sounds where the game's clock put them (worst %.3f ms beyond a half-cycle)" % (
        "ok   " if not failures else "FAIL ", checked[0], len(log), worst))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
