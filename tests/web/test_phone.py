"""The page on phones, with pads and offline, in a real headless Chromium:
a phone's screen (device metrics at 3x, touch, a coarse pointer without
hover) in both orientations, a game played by touch alone and by a pad
alone (a pad given by replacing navigator.getGamepads before the page
loads), and the page as an offline app (service worker and its cache).

    test_phone.py HEADLESS_BINARY WEB_BUILD_DIR GROUP

GROUP is one of the test classes below. Exits 77 (skipped) when the web
build or Chromium is missing.

Over 300 lines: the phone's groups share one page, browser and fixtures.
"""

import json
import os
import subprocess
import sys
import time

from suite import run_suite  # noqa: E402

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import test_web  # noqa: E402
try:
    from browser import WAIT_S, eventually, steady
except ImportError:
    pass  # told by test_web.MISSING: the test is skipped
from test_web import MISSING, Page, headless  # noqa: E402

SOURCE = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
CONTROLS = ["Up", "Down", "Left", "Right", "Enter", "Tab", "Esc", "I", "O", "S", "D", "L"]
PHONES = [(844, 390), (390, 844)]

# Every element the page draws on its own (the controls and the fullscreen
# button) with its rectangle, whether it is what a finger at its centre
# would hit, and its aria-label.
CONTROL_RECTS = """JSON.stringify([...document.querySelectorAll('[data-key], #fullscreen')].map(e => {
    const r = e.getBoundingClientRect(), s = getComputedStyle(e);
    const hit = document.elementFromPoint(r.left + r.width / 2, r.top + r.height / 2);
    return { key: e.dataset.key || e.id, left: r.left, top: r.top, right: r.right, bottom: r.bottom,
             shown: r.width > 0 && r.height > 0 && s.visibility === 'visible' && s.display !== 'none' &&
                    +s.opacity > 0 && !!hit && (hit === e || e.contains(hit)),
             label: e.getAttribute('aria-label') };
}))"""


def screens_by_runner(steps):
    """The headless runner's pictures after each step list (video memory, as RGB)."""
    pictures = {}
    for name, script in steps.items():
        _, shots, _ = headless(script + "shot final.png\nwait 60\n", shots=["final.png"])
        pictures[name] = shots["final.png"]
    return pictures


TITLE = "wait 30\n"
OPTIONS = TITLE + "key o\nwait 10\n"
RUNNER_SCREENS = {
    "title": TITLE,
    "options": OPTIONS,
    "sound": OPTIONS + "key s\nwait 10\n",
    "destroy": OPTIONS + "key s\nwait 10\nkey d\nwait 10\n",
    "level": OPTIONS + "key s\nwait 10\nkey d\nwait 10\nkey l\nwait 10\n",
    "page1": TITLE + "key i\nwait 10\n",
    "page2": TITLE + "key i\nwait 10\nkey x\nwait 10\n",
    "page3": TITLE + "key i\nwait 10\nkey x\nwait 10\nkey x\nwait 10\n",
}


# Pixels where the screen canvas, read at each game pixel's centre, is not the frame's.
SCREEN_AGAINST_FRAME = """
(() => {
  const screen = document.getElementById('screen'), s = screen.width / 640;
  const shown = screen.getContext('2d').getImageData(0, 0, screen.width, screen.height).data;
  const frame = Veklija.frame.getContext('2d').getImageData(0, 0, 640, 480).data;
  let differ = 0;
  for (let y = 0; y < 480; y++)
    for (let x = 0; x < 640; x++) {
      const a = (y * 640 + x) * 4, b = ((y * s + (s >> 1)) * screen.width + x * s + (s >> 1)) * 4;
      if (shown[b] !== frame[a] || shown[b + 1] !== frame[a + 1] || shown[b + 2] !== frame[a + 2]) differ++;
    }
  return differ;
})()
"""


class PhonePage(Page):
    width, height = 844, 390

    def on_phone(self, width, height, query="?seed=5"):
        self.browser.phone(width, height)
        self.browser.open(self.site.url(query))
        self.browser.started()

    def picture(self):
        return self.browser.js("veklija.layout()")

    def controls(self):
        return json.loads(self.browser.js(CONTROL_RECTS))

    def centre_of(self, key):
        r = self.browser.js(f"(r => [r.left + r.width / 2, r.top + r.height / 2])"
                            f"(document.querySelector('[data-key={key}]').getBoundingClientRect())")
        return r[0], r[1]

    def press(self, key, hold_s=0.05):
        x, y = self.centre_of(key)
        self.browser.touch("touchStart", x, y)
        time.sleep(hold_s)  # a finger's tap lasts a moment (a hold, for the d-pad's repeats)
        self.browser.touch("touchEnd")

    def state(self):
        return self.browser.js("veklija.stateNow()")

    def assertScreen(self, expected, what):
        """The frame, pointer aside, is `expected`, and the screen canvas shows
        it (both looked at again until they do)."""
        self.assertCanvasShows(expected, what)
        # What the player sees, the frame drawn a changed rectangle at a time
        # onto the screen at its whole multiple, is that frame pixel for pixel.
        differ = eventually(lambda: self.browser.js(SCREEN_AGAINST_FRAME), lambda n: n == 0)
        self.assertEqual(differ, 0, f"{what}: the screen canvas differs from the frame")

    def wait_for_cursor(self, row, col, what):
        self.browser.wait_for(f"(s => s.cursor_row === {row} && s.cursor_col === {col})(veklija.stateNow())",
                              WAIT_S, f"{what}: the cursor at row {row}, column {col}")


# --- layout ------------------------------------------------------------------------------

class PhoneLayout(PhonePage):
    def layout_problems(self, width, height, insets):
        """What is wrong with the page's layout on this phone (nothing: [])."""
        pic = self.picture()
        inner = self.browser.js("[innerWidth, innerHeight]")
        if inner != [width, height]:
            return [f"the page is laid out at {inner}, not the phone's {width} x {height} (zoomed?)"]
        problems = []
        def expect(ok, problem):
            if not ok:
                problems.append(problem)
        left, top, right, bottom = insets[0], insets[1], width - insets[2], height - insets[3]
        # Whole on screen, clear of notches and corners...
        expect(pic["left"] >= left and pic["top"] >= top and pic["left"] + pic["width"] <= right and
               pic["top"] + pic["height"] <= bottom, f"the picture {pic} is not within {(left, top, right, bottom)}")
        expect(abs(pic["width"] * 3 - pic["height"] * 4) <= 0.1, f"the picture {pic} is not 4:3")
        # ...and as large as the controls leave room for (150 CSS px each
        # side held sideways, 230 below upright): to a device pixel's rounding.
        if width > height:
            largest = min(bottom - top, (right - left - 2 * 150) * 3 / 4)
            expect(pic["height"] >= largest - 4 / 3, f"the picture {pic} is less than {largest} high")
        else:
            largest = min(right - left, (bottom - top - 230) * 4 / 3)
            expect(pic["width"] >= largest - 4 / 3, f"the picture {pic} is less than {largest} wide")
        controls = self.controls()
        keys = sorted(c["key"] for c in controls)
        expect(keys == sorted(CONTROLS + ["fullscreen"]), f"the controls are {keys}")
        for c in controls:
            name = c["key"]
            expect(c["shown"], f"{name} is not visible or takes no touch at its centre")
            expect(name == "fullscreen" or c["label"], f"{name} does not say what it does")
            apart = (c["right"] <= pic["left"] or c["left"] >= pic["left"] + pic["width"] or
                     c["bottom"] <= pic["top"] or c["top"] >= pic["top"] + pic["height"])
            expect(apart, f"{name} {c} lies over the picture {pic}")
            expect(c["left"] >= left and c["top"] >= top and c["right"] <= right and c["bottom"] <= bottom,
                   f"{name} {c} is not within {(left, top, right, bottom)}")
        if width > height and keys == sorted(CONTROLS + ["fullscreen"]):
            # Beside the picture: the d-pad on the left, the keys on the right.
            up = next(c for c in controls if c["key"] == "Up")
            enter = next(c for c in controls if c["key"] == "Enter")
            expect(up["right"] <= pic["left"], f"the d-pad {up} is not left of the picture {pic}")
            expect(enter["left"] >= pic["left"] + pic["width"], f"Enter {enter} is not right of the picture {pic}")
        elif width <= height:
            expect(all(c["top"] >= pic["top"] + pic["height"] for c in controls), "the controls are not below it upright")
        return problems

    def check_layout(self, width, height, insets=(0, 0, 0, 0)):
        """insets: the safe area's left, top, right and bottom insets. Looked
        at again until the page has laid itself out for the phone."""
        problems = eventually(lambda: self.layout_problems(width, height, insets), lambda p: not p)
        self.assertEqual(problems, [], f"the layout on a {width} x {height} phone")

    def test_both_orientations_and_a_turn_of_the_phone(self):
        for width, height in PHONES:
            with self.subTest(phone=(width, height)):
                self.on_phone(width, height)
                self.check_layout(width, height)
        # Turned without a reload: laid out afresh.
        for width, height in reversed(PHONES):
            with self.subTest(turned=(width, height)):
                self.browser.phone(width, height)
                self.check_layout(width, height)

    def test_safe_area_insets_are_kept_clear(self):
        # A notch on the left held sideways, a rounded bottom upright.
        for (width, height), insets in [((844, 390), (47, 0, 47, 21)), ((390, 844), (0, 47, 0, 34))]:
            with self.subTest(phone=(width, height)):
                self.browser.phone(width, height)
                self.browser.send("Emulation.setSafeAreaInsetsOverride",
                                  insets=dict(zip(("left", "top", "right", "bottom"), insets)))
                self.browser.open(self.site.url("?seed=5"))
                self.browser.started()
                self.check_layout(width, height, insets)

    def test_controls_give_way_to_a_keyboard_and_come_back_at_a_touch(self):
        b = self.browser
        for width, height in PHONES:
            with self.subTest(phone=(width, height)):
                self.on_phone(width, height)
                beside = self.picture()
                b.key("Shift", key_code=16)
                b.wait_for("document.getElementById('touch').hidden", WAIT_S, "the controls to go")
                shown = eventually(lambda: [c["key"] for c in self.controls() if c["shown"] and c["key"] != "fullscreen"],
                                   lambda keys: not keys)
                self.assertEqual(shown, [], "no control is shown")
                # The picture is then the largest 4:3 of the whole screen, in its middle.
                w = min(width, height * 4 / 3)
                alone = eventually(self.picture, lambda pic: abs(pic["width"] - w) <= 4 / 3)
                self.assertAlmostEqual(alone["width"], w, delta=4 / 3)
                self.assertAlmostEqual(alone["left"] + alone["width"] / 2, width / 2, delta=1)
                self.assertAlmostEqual(alone["top"] + alone["height"] / 2, height / 2, delta=1)
                # On the picture: a click, and the controls come back after it.
                b.tap(alone["left"] + alone["width"] / 2, alone["top"] + 10)
                b.wait_for("!document.getElementById('touch').hidden", WAIT_S, "the controls to come back")
                self.assertEqual(eventually(self.picture, lambda pic: pic == beside), beside)

    def test_a_desktop_window_shows_no_touch_controls(self):
        self.browser.open(self.site.url())
        self.browser.started()
        self.assertTrue(self.browser.js("document.getElementById('touch').hidden"))

    def test_fullscreen_button_never_lies_over_the_picture(self):
        b = self.browser
        b.open(self.site.url())
        b.started()
        for w, h in [(1280, 960), (1000, 500), (640, 700), (800, 600)]:
            with self.subTest(window=(w, h)):
                b.viewport(w, h)
                b.wait_for(f"innerWidth === {w} && innerHeight === {h}", WAIT_S, f"a window of {w} x {h}")
                # Laid out for it: the picture as large as the window lets it be.
                pic = eventually(self.picture, lambda pic: abs(pic["width"] - min(w, h * 4 / 3)) <= 4)
                r = b.js("(r => ({left: r.left, top: r.top, right: r.right, bottom: r.bottom}))"
                         "(document.getElementById('fullscreen').getBoundingClientRect())")
                over = not (r["right"] <= pic["left"] or r["left"] >= pic["left"] + pic["width"] or
                            r["bottom"] <= pic["top"] or r["top"] >= pic["top"] + pic["height"])
                visibility = "getComputedStyle(document.getElementById('fullscreen')).visibility"
                if over:
                    # No room beside the picture: it shows only while the mouse moves.
                    b.wait_for(f"{visibility} === 'hidden'", WAIT_S, "the button hidden while the mouse rests")
                    b.mouse("mouseMoved", r["left"] + 3, r["top"] + 3)
                    b.wait_for(f"{visibility} === 'visible'", WAIT_S, "the button shown while the mouse moves")
                    b.wait_for(f"{visibility} === 'hidden'", WAIT_S, "the button to fade")
                else:
                    # Beside the picture it never fades: no fade is under way
                    # or to come (the class that fades it is not set).
                    b.wait_for("document.getElementById('fullscreen').getAnimations().length === 0", WAIT_S,
                               "the button's transitions to end")
                    self.assertFalse(b.js("document.getElementById('fullscreen').classList.contains('over-picture')"))
                    self.assertEqual(b.js(visibility), "visible")


# --- a game by touch alone ----------------------------------------------------------------

class TouchGame(PhonePage):
    def test_a_game_by_touch_alone(self):
        expected = screens_by_runner(RUNNER_SCREENS)
        self.on_phone(844, 390)
        b = self.browser
        self.assertScreen(expected["title"], "title")
        # The options by O, each changed by its key.
        self.press("O")
        self.assertScreen(expected["options"], "options")
        for key, name in [("S", "sound"), ("D", "destroy"), ("L", "level")]:
            self.press(key)
            self.assertScreen(expected[name], f"options after {key}")
        # Running, or already at rest in the silence since.
        self.assertIn(b.js("veklija.audioState()"), ("running", "resting"), "the first touch started the sound")
        self.press("Enter")  # any other key closes them
        self.assertScreen(expected["title"], "title again")
        # The instructions by I: page 1 first, then 2 and 3.
        self.press("I")
        self.assertScreen(expected["page1"], "instructions page 1")
        self.press("Enter")
        self.assertScreen(expected["page2"], "instructions page 2")
        self.press("Enter")
        self.assertScreen(expected["page3"], "instructions page 3")
        self.press("Enter")
        self.assertScreen(expected["title"], "title after the instructions")
        play_a_game(self, self.press, self.hold_dpad, self.slide)

    def hold_dpad(self, key, seconds):
        self.press(key, hold_s=seconds)

    def slide(self, first, second):
        """A thumb down on one arrow that slides to another, then lifts."""
        x1, y1 = self.centre_of(first)
        x2, y2 = self.centre_of(second)
        b = self.browser
        # At a thumb's pace: a moment on the first, a slide, a moment on the second.
        b.touch("touchStart", x1, y1)
        time.sleep(0.1)
        for i in range(1, 6):
            b.touch("touchMove", x1 + (x2 - x1) * i / 5, y1 + (y2 - y1) * i / 5)
            time.sleep(0.02)
        time.sleep(0.1)
        b.touch("touchEnd")

    def test_a_diagonal_is_both_arrows_and_the_centre_nothing(self):
        self.on_phone(844, 390)
        b = self.browser
        d = b.js("(r => [r.left, r.top, r.width])(document.getElementById('dpad').getBoundingClientRect())")
        cx, cy, radius = d[0] + d[2] / 2, d[1] + d[2] / 2, d[2] / 2
        K = {"Up": [72, 1], "Down": [80, 1], "Left": [75, 1], "Right": [77, 1]}
        cases = [(0, 0, []), (0.7, -0.7, ["Up", "Right"]), (-0.7, 0.7, ["Down", "Left"]), (0.9, 0.1, ["Right"]),
                 (-0.1, -0.9, ["Up"]), (-0.7, -0.7, ["Up", "Left"])]

        def touch_at(dx, dy):
            b.touch("touchStart", cx + dx * radius * 0.8, cy + dy * radius * 0.8)
            time.sleep(0.05)  # a finger's tap lasts a moment
            b.touch("touchEnd")

        for dx, dy, keys in cases:
            with self.subTest(at=(dx, dy)):
                before = len(b.js("veklija.keys"))
                touch_at(dx, dy)
                # Then a tap on Down alone: once its key has come, all the
                # first touch gave has come too (the centre's nothing as well).
                touch_at(0, 0.9)
                wanted = [K[k] for k in keys] + [K["Down"]]
                got = eventually(lambda: b.js("veklija.keys")[before:], lambda got: len(got) >= len(wanted))
                self.assertEqual(got, wanted)


def wait_in_play(test):
    test.browser.wait_for("(s => s.falling.flat().some(v => v !== 0) || s.board.flat().some(v => v !== 0))"
                          "(veklija.stateNow())", WAIT_S, "the game to start")


def play_a_game(test, press, hold, slide):
    """From the title: start, move, destroy, pause and resume, end, back at the title.
    press(name) sends one key by its script name; hold(name, seconds) holds a
    direction; slide(a, b) goes from one direction to another without letting go."""
    b = test.browser
    press("Enter")
    wait_in_play(test)
    s = test.state()
    self_level = s["level"]
    test.assertEqual(self_level, 2, "the level chosen in the options")
    test.assertEqual(s["destroy_falling"], 1)
    test.assertEqual(s["sound_on"], 0)
    # Moves: one step, a held direction's repeats, a slide from one way to another.
    col, row = s["cursor_col"], s["cursor_row"]
    target_col = 0 if col > 0 else 1
    press("Left" if target_col < col else "Right")
    b.wait_for(f"veklija.stateNow().cursor_col === {col - 1 if target_col < col else col + 1}", WAIT_S, "one step")
    row = test.state()["cursor_row"]
    hold("Down", 0.9)  # 500 ms to the first repeat, then every 33 ms
    moved = eventually(lambda: test.state()["cursor_row"] - row, lambda moved: moved > 2)
    test.assertGreater(moved, 2, "a held direction repeats")
    # Let go: the last repeats taken once the cursor has come to rest.
    steady(lambda: test.state()["cursor_row"])
    s = test.state()
    slide("Up", "Right")
    row, col = s["cursor_row"] - 1, min(s["cursor_col"] + 1, 5)
    after = eventually(test.state, lambda after: (after["cursor_row"], after["cursor_col"]) == (row, col))
    test.assertEqual(after["cursor_row"], row, "the slide pressed Up")
    test.assertEqual(after["cursor_col"], col, "and then Right")
    # Destroy: the cursor onto a block at rest, then Enter.
    test.browser.wait_for("veklija.stateNow().board.some(column => column[11] !== 0)", 30, "a block at the bottom")
    board = test.state()["board"]
    r, c = 11, next(c for c, column in enumerate(board) if column[11] != 0)
    for _ in range(20):
        s = test.state()
        if (s["cursor_row"], s["cursor_col"]) == (r, c):
            break
        step = ("Down" if s["cursor_row"] < r else "Up") if s["cursor_row"] != r else \
               ("Right" if s["cursor_col"] < c else "Left")
        press(step)
        row, col = s["cursor_row"] + {"Down": 1, "Up": -1}.get(step, 0), s["cursor_col"] + {"Right": 1, "Left": -1}.get(step, 0)
        test.wait_for_cursor(row, col, step)
    s = test.state()
    test.assertEqual((s["cursor_row"], s["cursor_col"]), (r, c), "the cursor on the block")
    vek = s["vek_points"]
    press("Enter")
    b.wait_for(f"veklija.stateNow().vek_points < {vek}", WAIT_S, "a block destroyed (a Vek point spent)")
    # Pause and resume by Tab: nothing falls while paused.
    press("Tab")
    # Paused once two looks half a second apart agree (never, and this fails below)...
    held = steady(lambda: json.dumps([test.state()[k] for k in ("falling", "board", "fall_timer", "step_count")]))
    # ...and it stays so: wall time passing is what is tested.
    time.sleep(1.0)
    test.assertEqual(json.dumps([test.state()[k] for k in ("falling", "board", "fall_timer", "step_count")]), held,
                     "paused")
    press("Tab")
    b.wait_for(f"JSON.stringify([veklija.stateNow()].map(s => [s.falling, s.board, s.fall_timer, s.step_count])[0])"
               f" !== {json.dumps(held)}", WAIT_S, "the game to go on")
    # End by Esc: back at the title.
    press("Esc")
    expected = screens_by_runner({"title": TITLE})["title"]
    test.assertScreen(expected, "back at the title")
    test.assertIsNone(b.js("veklija.endedWith"), "the program goes on")


# --- a game by pad alone --------------------------------------------------------------------

# A standard-mapping pad whose buttons and axes the test sets (window.testPad),
# there once window.testPadPlugged is set.
FAKE_PAD = """
(() => {
  const button = () => ({ pressed: false, touched: false, value: 0 });
  window.testPad = { id: 'Test pad (STANDARD GAMEPAD)', index: 0, connected: true, mapping: 'standard',
                     timestamp: 0, axes: [0, 0, 0, 0], buttons: Array.from({ length: 17 }, button) };
  window.testPadPlugged = false;
  navigator.getGamepads = () => [window.testPadPlugged ? window.testPad : null, null, null, null];
})();
"""
PAD_BUTTONS = {"A": 0, "B": 1, "X": 2, "Y": 3, "LB": 4, "RB": 5, "LT": 6, "RT": 7, "Back": 8, "Start": 9,
               "DUp": 12, "DDown": 13, "DLeft": 14, "DRight": 15}


class PadGame(PhonePage):
    def change_pad(self, change, what):
        """Changes the test pad by the JavaScript `change`, and waits until the
        page has read the pad so changed (each read that finds a change counts)."""
        read = self.browser.js(f"(() => {{ const read = veklija.padStates; {change}; testPad.timestamp++; return read; }})()")
        self.browser.wait_for(f"veklija.padStates > {read}", WAIT_S, f"the page to read {what}")

    def set_button(self, name, down):
        i = PAD_BUTTONS[name]
        self.change_pad(f"testPad.buttons[{i}] = {{ pressed: {str(down).lower()}, touched: {str(down).lower()}, "
                        f"value: {1 if down else 0} }}", f"{name} {'pressed' if down else 'let go'}")

    def pad(self, name, hold_s=0.1):
        self.set_button(name, True)
        time.sleep(hold_s)  # a press lasts a moment
        self.set_button(name, False)

    def stick(self, x, y):
        self.change_pad(f"testPad.axes[0] = {x}; testPad.axes[1] = {y}", f"the stick at {x}, {y}")

    def animation_frames(self, count):
        """Waits until the browser has drawn `count` more animation frames."""
        start = self.browser.js("animationFrames")
        self.browser.wait_for(f"animationFrames >= {start + count}", WAIT_S, f"{count} animation frames")

    def test_pads_are_read_each_frame_only_while_one_is_there(self):
        b = self.browser
        # The reads counted, and the animation frames in which the page
        # could have read them (counted by a loop of the test's own).
        b.before_load(FAKE_PAD + "window.padReads = 0; const read = navigator.getGamepads;"
                      "navigator.getGamepads = () => { window.padReads++; return read(); };"
                      "window.animationFrames = 0;"
                      "(function count() { animationFrames++; requestAnimationFrame(count); })();")
        self.on_phone(844, 390)
        idle = b.js("padReads")
        self.animation_frames(30)
        self.assertEqual(b.js("padReads"), idle, "with no pad nothing reads them")
        b.js("testPadPlugged = true; window.dispatchEvent(new Event('gamepadconnected'))")
        b.wait_for("document.getElementById('touch').hidden", WAIT_S, "the pad to be taken")
        start, frames = b.js("[padReads, animationFrames]")
        self.animation_frames(30)
        reads, frames = b.js("padReads") - start, b.js("animationFrames") - frames
        self.assertGreaterEqual(reads, frames - 2, "a pad there is read each animation frame")
        b.js("testPadPlugged = false; window.dispatchEvent(new Event('gamepaddisconnected'))")
        self.animation_frames(2)  # the frame whose read finds the pad gone
        gone = b.js("padReads")
        self.animation_frames(30)
        self.assertEqual(b.js("padReads"), gone, "once it has gone, nothing reads them again")

    def test_a_game_by_pad_alone(self):
        expected = screens_by_runner(RUNNER_SCREENS)
        b = self.browser
        b.before_load(FAKE_PAD)
        self.on_phone(844, 390)
        self.assertFalse(b.js("document.getElementById('touch').hidden"), "a phone shows its touch controls")
        b.js("testPadPlugged = true; window.dispatchEvent(new Event('gamepadconnected'))")
        b.wait_for("document.getElementById('touch').hidden", WAIT_S, "the touch controls to give way to the pad")
        help_text = b.js("document.getElementById('pad-help').hidden ? '' : document.getElementById('pad-help').textContent")
        for words in ("A Enter", "Start pause", "left shoulder sound (S)", "right shoulder level (L)",
                      "either trigger falling blocks (D)"):
            self.assertIn(words, " ".join(help_text.split()), "the page says which button is which")
        self.assertScreen(expected["title"], "title")
        self.pad("X")
        self.assertScreen(expected["options"], "options by X")
        for name, screen in [("LB", "sound"), ("LT", "destroy"), ("RB", "level")]:
            self.pad(name)
            self.assertScreen(expected[screen], f"options after {name}")
        self.pad("A")
        self.assertScreen(expected["title"], "title again")
        self.pad("Y")
        self.assertScreen(expected["page1"], "instructions page 1 by Y")
        for page in ("page2", "page3", "title"):
            self.pad("A")
            self.assertScreen(expected[page], page)
        names = {"Enter": "A", "Tab": "Start", "Esc": "B", "Up": "DUp", "Down": "DDown", "Left": "DLeft",
                 "Right": "DRight"}

        def press(key):
            self.pad(names[key])

        def hold(key, seconds):
            # The stick this time: its direction held past the dead zone.
            x, y = {"Down": (0, 1), "Up": (0, -1), "Left": (-1, 0), "Right": (1, 0)}[key]
            self.stick(x * 0.9, y * 0.9)
            time.sleep(seconds)  # held that long: the repeats come with the time
            self.stick(0.2, 0.2)  # resting a little off centre: let go

        def slide(first, second):
            # At a thumb's pace, each step read by the page.
            self.set_button(names[first], True)
            time.sleep(0.1)
            self.set_button(names[second], True)
            self.set_button(names[first], False)
            time.sleep(0.1)
            self.set_button(names[second], False)

        play_a_game(self, press, hold, slide)
        self.assertGreater(b.js("veklija.padStates"), 10)


# --- offline ----------------------------------------------------------------------------------

class Offline(Page):
    any_mode = True  # the service worker serves the page isolated, whatever the server did

    def setUp(self):
        super().setUp()
        self.site.pin_main_thread = False  # the page as a player has it

    def controlled(self):
        self.browser.wait_for("navigator.serviceWorker.controller !== null && "
                              "navigator.serviceWorker.controller.state === 'activated'", WAIT_S,
                              "the service worker to take the page")
        return self.browser.js("caches.keys()", await_promise=True)

    def test_the_page_loads_and_plays_with_the_server_gone(self):
        b = self.browser
        url = self.site.url("?seed=5")
        b.open(url)
        b.started()
        names = self.controlled()
        self.assertEqual(len(names), 1)
        self.assertTrue(names[0].startswith("veklija-"))
        self.site.stop()
        b.reload(url)
        b.started()
        # From the device the page is isolated by the service worker: the game runs in its worker.
        self.assertTrue(b.js("crossOriginIsolated && veklija.inWorker"), "the page from the device runs the game in a worker")
        expected = screens_by_runner({"title": TITLE})["title"]
        self.assertCanvasShows(expected, "title offline")
        b.char(" ")
        wait_in_play(self)
        # "Start again" after the end reloads from the device too.
        b.key("Escape", key_code=27)
        self.assertCanvasShows(expected, "the title after the game")
        b.key("Escape", key_code=27)
        b.wait_for("veklija.endedWith === 0", WAIT_S, "the end")
        b.js("window.veklijaOldPage = true; document.getElementById('again').click()")
        b.wait_loaded(url)
        b.started()

    def test_a_rebuilt_page_replaces_the_old_cache_when_the_player_says(self):
        b = self.browser
        url = self.site.url("?seed=5")
        b.open(url)
        b.started()
        old = self.controlled()
        # The page is rebuilt with a changed file and the worker written anew.
        with open(os.path.join(self.site.dir, "veklija.js"), "a") as f:
            f.write("\n// rebuilt\n")
        run = subprocess.run([os.path.join(SOURCE, "scripts/web-offline.sh"), self.site.dir], capture_output=True,
                             text=True)
        self.assertEqual(run.returncode, 0, run.stderr)
        # The test server dates files to the second and answers "not modified"
        # to a check within the second the first copy was made: date them later.
        later = time.time() + 5
        for name in ("veklija.js", "service_worker.js"):
            os.utime(os.path.join(self.site.dir, name), (later, later))
        presents = b.js("veklija.presents")
        b.js("navigator.serviceWorker.getRegistration().then(r => r.update())", await_promise=True)
        b.wait_for("!document.getElementById('update').hidden", WAIT_S, "the new version to be offered")
        self.assertIn("A new version is ready", b.js("document.getElementById('update').textContent"))
        # The running game is left alone meanwhile: same page, its old files.
        self.assertIsNone(b.js("window.veklijaOldPage === undefined ? null : 1"))
        self.assertEqual(b.js("caches.keys()", await_promise=True).count(old[0]), 1)
        b.char(" ")
        wait_in_play(self)
        self.assertGreater(b.js("veklija.presents"), presents)
        r = b.js("(r => [r.left + r.width / 2, r.top + r.height / 2])"
                 "(document.getElementById('reload').getBoundingClientRect())")
        b.js("window.veklijaOldPage = true")
        b.click(*r)
        b.wait_loaded(url)
        b.started()
        names = b.js("caches.keys()", await_promise=True)
        self.assertEqual(len(names), 1)
        self.assertNotEqual(names, old, "the old cache is gone")
        text = b.js("fetch('veklija.js').then(r => r.text())", await_promise=True)
        self.assertTrue(text.endswith("// rebuilt\n"), "the new files are served")
        self.assertTrue(b.js("document.getElementById('update').hidden"))

    def test_manifest_and_icons(self):
        b = self.browser
        b.open(self.site.url())
        b.started()
        manifest = b.js("fetch(document.querySelector('link[rel=manifest]').href).then(r => r.json())",
                        await_promise=True)
        for field in ("name", "short_name", "start_url", "background_color", "theme_color"):
            self.assertTrue(manifest.get(field), field)
        self.assertIn(manifest["display"], ("fullscreen", "standalone"))
        sizes = {(i["sizes"], i.get("purpose", "any")) for i in manifest["icons"]}
        self.assertTrue({("192x192", "any"), ("512x512", "any"), ("512x512", "maskable")} <= sizes)
        for icon in manifest["icons"]:
            size = int(icon["sizes"].split("x")[0])
            got = b.js(f"new Promise(ok => {{ const i = new Image(); i.onload = () => ok([i.naturalWidth, "
                       f"i.naturalHeight]); i.onerror = () => ok(null); i.src = {json.dumps(icon['src'])}; }})",
                       await_promise=True)
            self.assertEqual(got, [size, size], icon["src"])
        # Nothing the page uses comes from elsewhere.
        urls = b.js("performance.getEntriesByType('resource').map(e => e.name)")
        self.assertTrue(all(u.startswith(f"http://127.0.0.1:{self.site.port}/") or u.startswith("blob:") or
                            u.startswith("data:") for u in urls), urls)


def main():
    if len(sys.argv) != 4:
        print(__doc__)
        return 2
    test_web.HEADLESS, test_web.BUILD = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    group = sys.argv[3]
    return run_suite(test_web.BUILD, globals()[group], MISSING, needs="service_worker.js")


if __name__ == "__main__":
    sys.exit(main())
