"""The page plays the golden game (tests/sessions/golden_game.txt, three
minutes of play to Game Over and Esc on the title) as ?script= and its
developer log must be the golden log (golden_game.devlog) line for line:
every frame's hash and every speaker change at the virtual time the headless
runner gave when the log was made and looked at. Watched at 16x (the
replay's own control, which the game never sees).

    test_golden_log.py WEB_BUILD_DIR

Served plainly (the game on the page's thread) or cross-origin isolated
(in its worker), as VEKLIJA_WEB_ISOLATED says. Exits 77 (skipped) when the
web build or Chromium is missing.
"""

import os
import sys
import unittest

from suite import run_suite  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
try:
    from browser import Browser, Site
    MISSING = None
except ImportError as e:  # Debian's python3-websocket drives the browser
    MISSING = str(e)

SESSIONS = os.path.join(HERE, "..", "sessions")
BUILD = None


def read_lines(path):
    with open(path) as f:
        return f.read().splitlines()


def first_difference(golden, page):
    """None when equal, else where the two logs first part."""
    for i in range(max(len(golden), len(page))):
        want = golden[i] if i < len(golden) else "(the end of the log)"
        got = page[i] if i < len(page) else "(the end of the log)"
        if want != got:
            return f"line {i + 1} of {len(golden)}: golden '{want}', page '{got}'"
    return None


class GoldenLog(unittest.TestCase):
    def setUp(self):
        self.site = Site(BUILD)
        self.browser = Browser()

    def tearDown(self):
        self.browser.close()
        self.site.close()

    def test_the_page_gives_the_golden_log_line_for_line(self):
        golden = read_lines(os.path.join(SESSIONS, "golden_game.devlog"))
        with open(os.path.join(SESSIONS, "golden_game.txt")) as f:
            self.site.add_script("golden_game.txt", f.read())
        b = self.browser
        b.open(self.site.url("?script=golden_game.txt&devlog"))
        b.started()
        self.assertEqual(b.js("veklija.inWorker"), self.site.isolated,
                         "the game runs in a worker exactly when the page is isolated")
        b.wait_for("veklija.replay.active", 30, "the script playing")
        # Four steps up from 1x; pressed again (16x is the top) until the
        # title says so, for a page too busy to have taken them at once.
        for _ in range(10):
            for _ in range(4):
                b.key("+", code="Equal", key_code=187, text="+")
            try:
                b.wait_for("/, 16x$/.test(document.title)", 3, "16x")
                break
            except AssertionError:
                pass
        self.assertRegex(b.js("document.title"), ", 16x$")
        # Its length at 1x, and as much again for a machine with two busy cores.
        b.wait_for("veklija.endedWith !== null", 400, "the end of the game (Esc on the title)")
        self.assertEqual(b.js("veklija.endedWith"), 0)
        page = b.js("veklija.devLog")
        self.assertIsNone(first_difference(golden, page),
                          f"the page's {sum(l.startswith('frame ') for l in page)} frames and "
                          f"{sum(l.startswith('tone ') for l in page)} speaker changes against the golden log")


def main():
    global BUILD
    if len(sys.argv) != 2:
        print(__doc__)
        return 2
    BUILD = os.path.abspath(sys.argv[1])
    return run_suite(BUILD, GoldenLog, MISSING)


if __name__ == "__main__":
    sys.exit(main())
