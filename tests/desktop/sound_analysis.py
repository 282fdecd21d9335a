#!/usr/bin/env python3
"""Measures a speaker capture (raw 32-bit float mono, 48 kHz) of the sound
check (the Game Over jingle): 400 Hz 200 ms, 200 Hz 200 ms, 100 Hz 300 ms,
then silence.
Usage: sound_analysis.py CAPTURE [TIMELINE]
TIMELINE is what the sound check printed ("tone TIME_US HZ" lines): the
lengths are then held against the times the game really made its changes
(a busy machine may wake the game late from a pause; the sound must follow
the game's clock, not the nominal pauses). Prints what it measured; exits 1
when something is off."""
import math
import struct
import sys

RATE = 48000
PIT = 1193181


def speaker_hz(hz):
    return PIT / (PIT // hz)


def main(path, timeline=None):
    data = open(path, "rb").read()
    y = list(struct.unpack("<%df" % (len(data) // 4), data[: len(data) // 4 * 4]))
    ms = lambda samples: samples * 1000.0 / RATE
    failures = []

    def check(ok, what):
        print(("ok    " if ok else "FAIL  ") + what)
        if not ok:
            failures.append(what)

    peak_all = max(abs(v) for v in y)
    check(peak_all > 0.05, "something was heard (peak %.3f)" % peak_all)
    if peak_all <= 0.05:
        return 1

    # Onset and offset: where the power over one period of the note rises
    # above and falls below half of its steady power.
    sq = [0.0]
    for v in y:
        sq.append(sq[-1] + v * v)

    def power(i, period):
        h = period // 2
        return (sq[i + h] - sq[i - h]) / (2 * h)

    p400 = int(RATE / speaker_hz(400))
    loud = max(power(i, p400) for i in range(p400, len(y) - p400))
    onset = next(i for i in range(p400, len(y) - p400) if power(i, p400) >= 0.5 * loud)
    # The last note's own steady power, well inside it.
    p100 = int(RATE / speaker_hz(100))
    inside = range(onset + RATE * 45 // 100, onset + RATE * 65 // 100)
    steady100 = max(power(i, p100) for i in inside)
    offset = max(i for i in range(inside.start, len(y) - p100) if power(i, p100) >= 0.5 * steady100)
    w = int(RATE / 400)

    # Edges (zero crossings, interpolated) between onset and offset, and the
    # half-cycle each one ends.
    edges = []
    for i in range(onset - w, offset + w):
        if (y[i - 1] < 0) != (y[i] < 0):
            edges.append(i - 1 + y[i - 1] / (y[i - 1] - y[i]))
    halves = [(edges[k], edges[k] - edges[k - 1]) for k in range(1, len(edges))]

    notes = [400, 200, 100]
    expected_half = [RATE / speaker_hz(n) / 2 for n in notes]

    def which(half):
        for k, h in enumerate(expected_half):
            if abs(half - h) <= 2:
                return k
        return None

    # Where each note begins: the first edge that ends a half-cycle of its
    # pitch (minus that half-cycle).
    # Before the first note the capture is digital silence, so the note's
    # true start is its first sample that is not zero.
    start = next(i for i, v in enumerate(y) if abs(v) > 1e-4)
    begins = [float(start)]
    for k in (1, 2):
        first = next((t - h for t, h in halves if which(h) == k), None)
        check(first is not None, "the %d Hz note is there" % notes[k])
        if first is None:
            return 1
        begins.append(first)
    strays = [h for _, h in halves[1:-1] if which(h) is None]
    check(not strays, "no broken or missing half-cycles inside the notes (%d stray)" % len(strays))

    # When the game made its changes, from the start of the first note.
    asked = [0.0, 200.0, 400.0, 700.0]
    if timeline:
        times = [int(l.split()[1]) for l in open(timeline) if l.startswith("tone ")]
        if len(times) == 4:
            asked = [(t - times[0]) / 1000.0 for t in times]
            print("      the game changed the tone at %s ms" % ", ".join("%.2f" % a for a in asked))
        check(len(times) == 4 and all(abs(a - b) <= 20 for a, b in zip(asked, [0, 200, 400, 700])),
              "the game's pauses were about 200, 200 and 300 ms")
    total = ms(offset - start)
    check(abs(total - asked[3]) <= 2, "the whole sequence lasts %.2f ms (%.2f +- 2)" % (total, asked[3]))
    first_len = ms(begins[1] - begins[0])
    check(abs(first_len - asked[1]) <= 2, "400 Hz lasts %.2f ms (%.2f +- 2)" % (first_len, asked[1]))
    # A new pitch starts at the next half-cycle of the old one.
    late1 = ms(begins[1] - start) - asked[1]
    late2 = ms(begins[2] - start) - asked[2]
    check(-0.3 <= late1 <= ms(expected_half[0]) + 0.3, "200 Hz starts %.2f ms after it was asked for" % late1)
    check(-0.3 <= late2 <= ms(expected_half[1]) + 0.3, "100 Hz starts %.2f ms after it was asked for" % late2)
    second_len = ms(begins[2] - begins[1])
    third_len = ms(offset - begins[2])
    want2, want3 = asked[2] - asked[1], asked[3] - asked[2]
    check(abs(second_len - want2) <= 3, "200 Hz lasts %.2f ms (%.2f, to a half-cycle)" % (second_len, want2))
    check(abs(third_len - want3) <= 3, "100 Hz lasts %.2f ms (%.2f, to a half-cycle)" % (third_len, want3))

    bounds = [begins[0], begins[1], begins[2], float(offset)]
    for k, hz in enumerate(notes):
        a, b = int(bounds[k]) + 240, int(bounds[k + 1]) - 240
        ups = [t for t, _ in halves if a <= t <= b and y[int(t) + 1] >= 0]
        measured = (len(ups) - 1) * RATE / (ups[-1] - ups[0]) if len(ups) > 1 else 0
        want = speaker_hz(hz)
        check(abs(measured - want) <= want * 0.005, "pitch %.2f Hz (want %.2f +- 0.5 %%)" % (measured, want))
        p = max(abs(v) for v in y[a:b])
        db = 20 * math.log10(p)
        check(abs(db + 12) <= 1.5, "%d Hz peaks at %.2f dBFS (-12 +- 1.5)" % (hz, db))

    # Clicks: no step between samples larger than the tones' own edges.
    steady = max(abs(y[i] - y[i - 1]) for i in range(int(begins[0]) + 480, int(begins[1]) - 48))
    worst = max(abs(y[i] - y[i - 1]) for i in range(1, len(y)))
    check(worst <= 1.1 * steady, "largest step %.4f, the 400 Hz edges' %.4f" % (worst, steady))
    # Gaps: inside the sequence the wave never rests longer than a half-cycle.
    longest = max(h for _, h in halves[1:])
    check(longest <= expected_half[2] + 3, "longest rest %.2f ms" % ms(longest))
    # Silence before and after.
    before = max(abs(v) for v in y[: max(1, onset - 240)])
    after = y[offset + 960 :]
    check(before < 0.001, "silent before (%.5f)" % before)
    check(len(after) > RATE // 10 and max(abs(v) for v in after) < 0.003,
          "silent after, %.0f ms captured" % ms(len(after)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:3]))
