"""A long recording watched in the page, given by ?script= or dropped on it:
the module reads it a piece at a time and its heap stays flat, where a
whole copy of the recording (4.7 MB here) or of a second's burst of its
input laid out at once ran it out of memory; Esc ends a recording watched.

    test_long_replay.py WEB_BUILD_DIR

Exits 77 (skipped) when the web build or Chromium is missing.
"""

import json
import os
import sys
import unittest

from suite import run_suite  # noqa: E402

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
try:
    from browser import Browser, Site
    MISSING = None
except ImportError as e:  # Debian's python3-websocket drives the browser
    MISSING = str(e)

BUILD = None
MOVES = 200_000
BURST = 20_000  # moves at each moment: a flood from a fast mouse, ten moments 300 ms apart
HEAP_LIMIT = 4 * 1024 * 1024  # the title screen takes 1.3 MB; a copy of the recording alone is 4.7 MB


def flood_recording():
    """About 4.7 MB: the desktop's recording header, then MOVES moves in bursts."""
    lines = ["# veklija 1.0 recording", "time 1000.000000", "mouse 3", "adapter vga"]
    for i in range(MOVES):
        lines += [f"at {1_000_000 + i // BURST * 300_000}", f"move {i % 640} {i % 480}"]
    return "\n".join(lines) + "\n"


LAST = [(MOVES - 1) % 640, (MOVES - 1) % 480]
LENGTH = "0:03"  # the last moment, 1 s + 9 x 300 ms


class LongReplay(unittest.TestCase):
    def setUp(self):
        self.text = flood_recording()
        self.assertGreater(len(self.text), 4_500_000)
        self.site = Site(BUILD, {"flood.txt": self.text})
        self.browser = Browser(1280, 960)

    def tearDown(self):
        self.browser.close()
        self.site.close()

    def assertPlayedThroughInAFlatHeap(self, what):
        b = self.browser
        b.wait_for(f"(p => p.x === {LAST[0]} && p.y === {LAST[1]})(veklija.stateNow().pointer)"
                   " || veklija.endedWith !== null", 60, f"{what}: the last move")
        self.assertIsNone(b.js("veklija.endedWith"), b.js("document.getElementById('ended-text').textContent"))
        claimed = b.js("veklija.heapClaimed()")
        print(f"{what}: at most {claimed} bytes of heap claimed for {len(self.text)} bytes of recording")
        self.assertLess(claimed, HEAP_LIMIT, f"{what}: the heap held {claimed} bytes")

    def test_a_long_script_plays_in_a_flat_heap(self):
        self.browser.open(self.site.url("?script=flood.txt"))
        self.assertPlayedThroughInAFlatHeap("?script=")

    def test_a_long_dropped_recording_plays_in_a_flat_heap_and_esc_ends_it(self):
        b = self.browser
        b.open(self.site.url())
        b.started()
        # As a drop hands it over: the file's bytes.
        b.js(f"veklija.replay.play(new TextEncoder().encode({json.dumps(self.text)}).buffer)")
        b.wait_for("veklija.replay.active", 20, "the recording playing")
        self.assertPlayedThroughInAFlatHeap("dropped")
        b.wait_for(f"/ \\/ {LENGTH}, 1x$/.test(document.title)", 10, "the title: " + b.js("document.title"))
        b.key("Escape", key_code=27)
        b.wait_for("veklija.endedWith !== null", 10, "the end")
        self.assertEqual(b.js("veklija.endedWith"), 0)


def main():
    global BUILD
    if len(sys.argv) != 2:
        print(__doc__)
        return 2
    BUILD = os.path.abspath(sys.argv[1])
    return run_suite(BUILD, LongReplay, MISSING)


if __name__ == "__main__":
    sys.exit(main())
