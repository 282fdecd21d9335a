"""The browser machine in a real headless Chromium, held against the
headless runner: the same scripts must show the same pictures, keep the same
state and schedule the same tones.

    test_web.py HEADLESS_BINARY WEB_BUILD_DIR GROUP

GROUP is one of the test classes below. Exits 77 (skipped) when the web
build or Chromium is missing.

Over 300 lines: the browser groups share one page, browser and fixtures.
"""

import base64
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

from suite import run_suite  # noqa: E402

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
try:
    from browser import (WAIT_S, Browser, Site, differing_pixels, eventually, steady, mask_pointer, png_rgb, rgb_of,
                         WIDTH, HEIGHT)
    MISSING = None
except ImportError as e:  # Debian's python3-websocket drives the browser
    MISSING = str(e)

HEADLESS = None
BUILD = None
PIT_HZ = 1193181


def headless(script, shots=(), states=(), dev_log=None):
    """Runs the script on the headless runner; answers the shots as RGB and the states as dicts.
    With a list for dev_log, it gets the lines of the runner's --dev-log."""
    work = tempfile.mkdtemp(prefix="veklija-headless-")
    try:
        log_args = ["--dev-log", "dev.log"] if dev_log is not None else []
        run = subprocess.run([HEADLESS, *log_args, "-"], input=script, text=True, cwd=work, capture_output=True,
                             timeout=120)
        pictures = {name: png_rgb(os.path.join(work, name)) for name in shots}
        dumps = {}
        for name in states:
            with open(os.path.join(work, name)) as f:
                dumps[name] = json.load(f)
        if dev_log is not None:
            with open(os.path.join(work, "dev.log")) as f:
                dev_log.extend(f.read().splitlines())
        return run, pictures, dumps
    finally:
        shutil.rmtree(work, ignore_errors=True)


class Page(unittest.TestCase):
    """A fresh Chromium and site per test."""
    width, height = 1280, 960
    browser_args = ()

    def setUp(self):
        self.site = Site(BUILD)
        self.browser = Browser(self.width, self.height, self.browser_args)

    def tearDown(self):
        try:
            # The page ran where it should: in a worker when served isolated, on its own thread when not.
            mode = self.browser.js("typeof veklija === 'undefined' ? null : veklija.inWorker")
            if mode is not None and not getattr(self, "any_mode", False):
                self.assertEqual(mode, self.site.isolated, "the game runs in a worker exactly when the page is isolated")
        finally:
            self.browser.close()
            self.site.close()

    def run_script(self, name, text, query=""):
        self.site.add_script(name, text)
        self.browser.open(self.site.url(f"?script={name}{query}"))

    def wait_shot(self, name, timeout=60):
        self.browser.wait_for(f"veklija.shots[{json.dumps(name)}] !== undefined", timeout, f"shot {name}")
        return self.browser.shot(name)

    def assertSamePicture(self, web, expected, what):
        self.assertEqual(len(web), len(expected), what)
        self.assertEqual(differing_pixels(web, expected), 0, f"{what}: pixels differ")

    def assertCanvasShows(self, expected, what):
        """The presented picture, pointer aside, is `expected` (looked at again until it is)."""
        def look():
            pointer = self.browser.js("veklija.pointer")
            return self.browser.frame(), mask_pointer(expected, pointer)
        self.assertSamePicture(*eventually(look, lambda pictures: pictures[0] == pictures[1]), what)


# --- the screens, pixel for pixel --------------------------------------------------------

TITLE = "wait 30\n"
SCREENS = {
    "title": TITLE,
    "instructions1": TITLE + "key i\nwait 10\n",
    "instructions2": TITLE + "key i\nwait 10\nkey Space\nwait 10\n",
    "instructions3": TITLE + "key i\nwait 10\nkey Space\nwait 10\nkey Space\nwait 10\n",
    "options": TITLE + "key o\nwait 10\nkey l\nwait 5\n",
}


class Screens(Page):
    def test_each_screen_as_the_headless_runner_shows_it(self):
        for name, steps in SCREENS.items():
            with self.subTest(screen=name):
                script = steps + "shot final.png\n"
                _, shots, _ = headless(script + "wait 600\n", shots=["final.png"])
                expected = shots["final.png"]
                self.run_script(f"{name}.txt", script)
                # What the script's shot took from video memory...
                self.assertSamePicture(self.wait_shot("final.png"), expected, f"{name}: video memory")
                # ...and what the canvas shows, once presented, pointer aside.
                self.assertCanvasShows(expected, f"{name}: canvas")
                pointer = self.browser.js("veklija.pointer")
                self.assertTrue(pointer["visible"], f"{name}: the driver's pointer is shown")
                # The arrow itself: black tip, white inside, in the game's pixels.
                raw = rgb_of(base64.b64decode(self.browser.js("veklija.frameRGBA()")))
                at = lambda x, y: raw[((pointer["y"] + y) * WIDTH + pointer["x"] + x) * 3:][:3]
                self.assertEqual(at(0, 0), b"\0\0\0")
                self.assertEqual(at(1, 2), b"\xff\xff\xff")


# --- a scripted game: the same frames, states and tones ------------------------------------

def game_script():
    """About 14 s of a game at level 1 with the keyboard: blocks destroyed,
    with the speaker sweeping for each; shots every few seconds."""
    steps = ["seed 12345", "wait 20", "key Space"]
    for n in range(1, 4):
        steps += ["wait 60"] * 3 + [f"shot play{n}.png"]
    steps += ["wait 60"] + ["key Down", "wait 2"] * 11 + ["key Right", "wait 2"] * 5
    steps += ["key Enter", "wait 12", "wait 60", "shot play4.png", "key Left", "wait 2", "key Left", "wait 2",
              "key Enter", "wait 12", "state start.json", "wait 120", "state play.json", "key Tab", "wait 30",
              "shot paused.png"]
    return "\n".join(steps) + "\n"


GAME = game_script()


class ScriptedGame(Page):
    # Audio without a gesture from the protocol's point of view: the page
    # still waits for the first key before it starts its speaker.
    browser_args = ("--autoplay-policy=no-user-gesture-required",)

    def test_game_presents_the_headless_frames_and_schedules_its_tones(self):
        shots = ["play1.png", "play2.png", "play3.png", "play4.png", "paused.png"]
        states = ["start.json", "play.json"]
        run, expected_shots, expected_states = headless(GAME + "wait 30\n", shots, states)
        self.assertEqual(run.returncode, 0, run.stderr)
        self.run_script("game.txt", GAME)
        self.browser.started()
        self.browser.key("Shift", key_code=16)  # unlocks the audio; the script ignores the player's keys
        for name in shots:
            self.assertSamePicture(self.wait_shot(name), expected_shots[name], name)
        for name in states:
            web = json.loads(self.browser.js(f"veklija.states[{json.dumps(name)}]"))
            self.assertEqual(web, expected_states[name], name)

        expected_tones = expected_states["play.json"]["tones"]
        self.assertGreater(len(expected_tones), 2, "the game sounds while it plays")
        page_tones = self.browser.js("veklija.tones")
        seen = [t for t in page_tones if t[0] / 1000 <= expected_states["play.json"]["time_ms"]]
        self.assertEqual(len(seen), len(expected_tones))
        for (at_us, hz, _), (time_ms, asked) in zip(seen, expected_tones):
            self.assertAlmostEqual(at_us / 1000, time_ms, places=3)
            self.assertAlmostEqual(hz, PIT_HZ / (PIT_HZ // asked) if asked else 0, places=6)
        # The worklet got them at the sample clock, spaced exactly as the
        # virtual times are while a sound lasts, and it sounded.
        rate = self.browser.js("veklija.sampleRate()")
        placed = [t for t in seen if t[2] >= 0]
        self.assertEqual(len(placed), len(seen), "every tone after the first key reaches the speaker")
        for a, b in zip(placed, placed[1:]):
            if a[1] == 0:
                continue  # in silence the mapping may follow the audio clock
            self.assertLessEqual(abs((b[2] - a[2]) - (b[0] - a[0]) * rate / 1e6), 1.0)
        peak = self.browser.js("veklija.speakerPeak()", await_promise=True)
        self.assertGreater(peak, 0.1)
        self.assertLess(peak, 0.5)

    def test_the_speaker_rests_in_silence_and_wakes_for_the_next_sweep(self):
        # A block destroyed, three seconds of silence, another destroyed.
        first = GAME[:GAME.index("key Enter\n")] + "key Enter\nwait 12\n"
        script = (first + "wait 180\nstate rested.json\nkey Left\nwait 2\nkey Left\nwait 2\nkey Enter\n"
                  "wait 30\nstate end.json\nwait 600\n")
        _, _, states = headless(script, states=["rested.json", "end.json"])
        rested_ms = states["rested.json"]["time_ms"]
        second = [t for t in states["end.json"]["tones"] if t[0] > rested_ms]
        self.assertGreater(len(second), 2, "the second block sounds")
        self.run_script("rest.txt", script)
        b = self.browser
        b.started()
        b.key("Shift", key_code=16)  # unlocks the audio
        b.wait_for("veklija.states['rested.json'] !== undefined", 60, "the silence")
        state = eventually(lambda: b.js("veklija.audioState()"), lambda s: s == "resting")
        self.assertEqual(state, "resting", "in silence the audio context rests")
        self.assertGreaterEqual(b.js("veklija.audioRests"), 1)
        b.wait_for("veklija.states['end.json'] !== undefined", 60, "the second sweep")
        rate = b.js("veklija.sampleRate()")
        tones = eventually(lambda: [t for t in b.js("veklija.tones") if t[0] / 1000 > rested_ms],
                           lambda t: len(t) == len(second))
        self.assertEqual([t[1] for t in tones], [PIT_HZ / (PIT_HZ // hz) if hz else 0 for _, hz in second])
        self.assertTrue(all(t[2] >= 0 for t in tones), "every change of the sweep reaches the speaker")
        for a, c in zip(tones, tones[1:]):
            self.assertLessEqual(abs((c[2] - a[2]) - (c[0] - a[0]) * rate / 1e6), 1.0, "spaced as they came")
        self.assertGreaterEqual(b.js("veklija.audioWakes"), 1, "the sweep woke the context")
        self.assertGreater(b.js("veklija.speakerPeak()", await_promise=True), 0.1, "and it sounded")

    def test_the_developer_log_is_the_runners_line_for_line(self):
        # Every frame presented (its hash over pixels, palette and pointer)
        # and every speaker change, at the same virtual microseconds. An
        # absolute `at` line is scheduled as on the runner too.
        script = GAME + "at 16000000\nkey Tab\nwait 30\nstate end.json\n"
        expected = []
        run, _, states = headless(script + "wait 30\n", states=["end.json"], dev_log=expected)
        self.assertEqual(run.returncode, 0, run.stderr)
        end_us = states["end.json"]["time_ms"] * 1000
        self.run_script("logged.txt", script, "&devlog")
        self.browser.wait_for("veklija.states['end.json'] !== undefined", 60, "the end of the script")
        self.assertEqual(json.loads(self.browser.js("veklija.states['end.json']")), states["end.json"])
        before_end = lambda lines: [l for l in lines if int(l.split()[1]) < end_us]
        web = before_end(self.browser.js("veklija.devLog"))
        expected = before_end(expected)
        self.assertGreater(sum(l.startswith("tone ") for l in expected), 2)
        self.assertGreater(sum(l.startswith("frame ") for l in expected), 20)
        self.assertEqual(web, expected)

    def test_sound_off_in_the_options_is_silence(self):
        script = ("seed 7\nwait 20\nkey o\nwait 5\nkey s\nwait 5\nkey Esc\nwait 10\nkey Space\nwait 60\n"
                  "key Enter\nwait 30\nkey Up\nwait 2\nkey Enter\nwait 30\nstate end.json\n")
        _, _, states = headless(script, states=["end.json"])
        self.assertEqual(states["end.json"]["sound_on"], 0)
        self.assertEqual(states["end.json"]["tones"], [])
        self.run_script("quiet.txt", script)
        self.browser.wait_for("veklija.states['end.json'] !== undefined", 30, "the state dump")
        self.assertEqual(json.loads(self.browser.js("veklija.states['end.json']")), states["end.json"])
        self.assertEqual(self.browser.js("veklija.tones"), [])


# --- the player's input ------------------------------------------------------------------------

def click_script(x, y):
    return TITLE + f"click {x} {y}\nwait 10\nshot final.png\nwait 600\n"


class Input(Page):
    def test_keys_give_their_dos_codes(self):
        self.browser.open(self.site.url("?seed=99"))
        self.browser.started()
        b = self.browser
        # Registered after the page's own listener, so it sees what that did.
        b.js("window.prevented = []; window.addEventListener('keydown', e => prevented.push(e.defaultPrevented))")
        keys = [("ArrowUp", 38, 0), ("ArrowDown", 40, 0), ("ArrowLeft", 37, 0), ("ArrowRight", 39, 0),
                ("Home", 36, 0), ("End", 35, 0), ("PageUp", 33, 0), ("PageDown", 34, 0), ("Insert", 45, 0),
                ("Delete", 46, 0), ("F1", 112, 0), ("F10", 121, 0), ("Tab", 9, 0), ("Tab", 9, 8),
                ("Backspace", 8, 0), ("Enter", 13, 0)]
        for key, vk, modifiers in keys:
            b.key(key, key_code=vk, modifiers=modifiers)
        b.key("a", code="KeyA", key_code=65, modifiers=2)  # Ctrl+A
        b.key("x", code="KeyX", key_code=88, modifiers=1)  # Alt+X
        b.char("q")
        for _ in range(3):  # a key held down: the typematic repeats are keystrokes too
            b.send("Input.dispatchKeyEvent", type="rawKeyDown", key="ArrowDown", code="ArrowDown",
                   windowsVirtualKeyCode=40, autoRepeat=True)
        b.send("Input.dispatchKeyEvent", type="keyUp", key="ArrowDown", code="ArrowDown", windowsVirtualKeyCode=40)
        expected = [[72, 1], [80, 1], [75, 1], [77, 1], [71, 1], [79, 1], [73, 1], [81, 1], [82, 1],
                    [83, 1], [59, 1], [68, 1], [9, 0], [15, 1], [8, 0], [13, 0], [1, 0], [45, 1], [113, 0],
                    [80, 1], [80, 1], [80, 1]]
        b.wait_for(f"veklija.keys.length >= {len(expected)}")
        self.assertEqual(b.js("veklija.keys"), expected)
        # The browser does not act on them (scroll, move focus, open help)...
        prevented = b.js("prevented")
        self.assertEqual(len(prevented), len(expected))
        self.assertTrue(all(prevented[:16]), prevented)
        # ...except on Ctrl chords, which stay the browser's too.
        self.assertEqual(prevented[16:19], [False, True, True])

    def test_arrow_keys_move_the_cursor_in_play(self):
        self.browser.open(self.site.url("?seed=99"))
        self.browser.started()
        b = self.browser
        b.char(" ")
        b.wait_for("veklija.stateNow().falling.flat().some(v => v !== 0) || "
                   "veklija.stateNow().board.flat().some(v => v !== 0)", WAIT_S, "the game to start")
        start = b.js("veklija.stateNow()")
        col, row = start["cursor_col"], start["cursor_row"]
        for key, vk, col, row in [("ArrowRight", 39, col + 1, row), ("ArrowRight", 39, col + 2, row),
                                  ("ArrowDown", 40, col + 2, row + 1)]:
            b.key(key, key_code=vk)
            b.wait_for(f"(s => s.cursor_col === {col} && s.cursor_row === {row})(veklija.stateNow())",
                       what=f"{key} to move the cursor to column {col}, row {row}")

    def check_click(self, name, at, expected_script, tap=False):
        _, shots, _ = headless(expected_script, shots=["final.png"])
        self.browser.open(self.site.url("?seed=5"))
        self.browser.started()
        r = self.browser.js("veklija.layout()")
        x = r["left"] + (at[0] + 0.5) * r["width"] / WIDTH
        y = r["top"] + (at[1] + 0.5) * r["height"] / HEIGHT
        if tap:
            self.browser.tap(x, y)
        else:
            self.browser.click(x, y)
        self.assertCanvasShows(shots["final.png"], name)

    def test_click_on_the_instructions_box(self):
        self.check_click("instructions", (300, 312), click_script(300, 312))

    def test_click_on_the_options_box(self):
        self.check_click("options", (320, 337), click_script(320, 337))

    def test_click_elsewhere_starts_a_game(self):
        self.browser.open(self.site.url("?seed=5"))
        self.browser.started()
        self.browser.click(100, 900)
        self.browser.wait_for("veklija.stateNow().falling.flat().some(v => v !== 0)", what="the game to start")

    def test_tap_on_a_scaled_page(self):
        self.browser.viewport(1000, 700)
        self.check_click("options by tap", (320, 337), click_script(320, 337), tap=True)


# --- scaling ------------------------------------------------------------------------------------

class Scaling(Page):
    def test_picture_size_position_and_pointer_mapping(self):
        b = self.browser
        b.open(self.site.url())
        b.started()
        cases = [  # viewport, device scale: picture rect in CSS px, backing scale
            ((1280, 960, 1), (0, 0, 1280, 960), 2),
            ((1920, 1080, 1), (240, 0, 1440, 1080), 3),
            ((800, 600, 1), (0, 0, 800, 600), 2),
            ((1000, 500, 1), (168, 1, 664, 498), 2),
            ((640, 480, 2), (0, 0, 640, 480), 2),
            ((500, 400, 1), (0, 12, 500, 375), 1),
        ]
        for (w, h, dpr), rect, scale in cases:
            with self.subTest(viewport=(w, h, dpr)):
                b.viewport(w, h, dpr)
                box = lambda r: (r["left"], r["top"], r["width"], r["height"])
                r = eventually(lambda: b.js("veklija.layout()"), lambda r: box(r) == rect)
                self.assertEqual(box(r), rect)
                self.assertEqual((r["backingWidth"], r["backingHeight"], r["scale"]), (640 * scale, 480 * scale, scale))
                self.assertEqual(b.js("getComputedStyle(document.getElementById('screen')).cursor"), "none",
                                 "the browser's cursor is hidden over the picture")
                for px, py in [(100, 200), (0, 0), (639, 479), (321, 17)]:
                    x = r["left"] + (px + 0.5) * r["width"] / WIDTH
                    y = r["top"] + (py + 0.5) * r["height"] / HEIGHT
                    b.mouse("mouseMoved", x, y)
                    b.wait_for(f"(p => p.x === {px} && p.y === {py})(veklija.stateNow().pointer)", WAIT_S,
                               f"the pointer at {px},{py}")
                # Outside the picture the pointer stays at the edge.
                b.mouse("mouseMoved", 0, 0)
                b.wait_for("(p => p.x === 0 && p.y === 0)(veklija.stateNow().pointer)", WAIT_S, "the corner")

    def test_fullscreen_by_alt_enter_and_by_the_button(self):
        b = self.browser
        b.open(self.site.url())
        b.started()
        b.key("Enter", key_code=13, modifiers=1)  # Alt+Enter
        b.wait_for("!!document.fullscreenElement", WAIT_S, "fullscreen")
        self.assertEqual(b.js("veklija.keys"), [], "Alt+Enter is the page's, not the game's")
        b.key("Enter", key_code=13, modifiers=1)
        b.wait_for("!document.fullscreenElement", WAIT_S, "a window again")
        r = b.js("(r => [r.left + r.width / 2, r.top + r.height / 2])"
                 "(document.getElementById('fullscreen').getBoundingClientRect())")
        b.click(*r)
        b.wait_for("!!document.fullscreenElement", WAIT_S, "fullscreen from the button")

    def test_whole_multiple_is_nearest_neighbour(self):
        b = self.browser
        b.open(self.site.url())
        b.started()
        same = eventually(lambda: b.js("""(() => {
            const big = document.getElementById('screen').getContext('2d').getImageData(0, 0, 1280, 960).data;
            const small = atob(veklija.frameRGBA());
            let bad = 0;
            for (let y = 0; y < 960; y += 7) for (let x = 0; x < 1280; x += 5) {
                const i = (y * 1280 + x) * 4, j = ((y >> 1) * 640 + (x >> 1)) * 4;
                for (let c = 0; c < 3; c++) if (big[i + c] !== small.charCodeAt(j + c)) bad++;
            }
            return bad; })()"""), lambda bad: bad == 0)
        self.assertEqual(same, 0)


# --- time -----------------------------------------------------------------------------------------

class Pacing(Page):
    def test_a_hidden_page_holds_time_still_and_resumes(self):
        b = self.browser
        b.open(self.site.url("?seed=3"))
        b.started()
        b.char(" ")  # a game in play: blocks fall as time passes
        b.wait_for("veklija.virtualMs > 1000", WAIT_S, "a second of play")
        other = b.hide()
        b.wait_for("document.hidden", WAIT_S, "the page to be hidden")
        # Its last step may still be under way: held once two looks half a
        # second apart agree (never, and this fails below).
        held = steady(lambda: b.js("veklija.virtualMs"))
        board = b.js("JSON.stringify(veklija.stateNow().falling) + JSON.stringify(veklija.stateNow().board)")
        time.sleep(2.5)  # wall time passing is what is tested: the game's time must not pass with it
        self.assertEqual(b.js("veklija.virtualMs"), held, "time stands still while hidden")
        self.assertEqual(b.js("JSON.stringify(veklija.stateNow().falling) + JSON.stringify(veklija.stateNow().board)"),
                         board)
        b.show(other)
        b.wait_for(f"veklija.virtualMs > {held} + 300", WAIT_S, "the game to go on")
        # It resumes where it was: the hidden seconds are not made up for.
        self.assertLess(b.js("veklija.virtualMs") - held, 1500)


    def test_a_stall_is_dropped_not_raced_through(self):
        b = self.browser
        b.open(self.site.url("?seed=3"))
        b.started()
        b.char(" ")
        b.wait_for("veklija.virtualMs > 500", WAIT_S, "half a second of play")
        before = b.js("veklija.virtualMs")
        start = time.monotonic()
        # The game's thread (the page's, or the game's worker) is kept busy
        # for a second, as a stalled tab would keep it.
        b.js("veklija.stall(1000)")
        time.sleep(0.5)  # wall time after the stall, in which the game runs on at its pace
        ran = b.js("veklija.virtualMs") - before
        wall = (time.monotonic() - start) * 1000
        # The second of stall is not made up: virtual time trails the wall
        # clock by it, less the quarter second let through.
        self.assertLess(ran, wall - 600)
        self.assertGreater(ran, 200)


# --- the end, and a start that fails -----------------------------------------------------------

class Ending(Page):
    def test_esc_on_the_title_ends_the_program(self):
        b = self.browser
        b.open(self.site.url())
        b.started()
        b.key("Escape", key_code=27)
        b.wait_for("veklija.endedWith !== null", WAIT_S, "the end")
        self.assertEqual(b.js("veklija.endedWith"), 0)
        self.assertEqual(b.js("document.getElementById('ended-text').textContent"), "The game has ended.")
        self.assertFalse(b.js("document.getElementById('ended').hidden"))
        self.assertTrue(b.js("!!document.getElementById('again')"))

    def test_start_up_failures_show_their_message(self):
        for setup, message in [("adapter none", "Graphics Init Failure. This program requires VGA."),
                               ("damage small", "Internal error: Small font registration error!"),
                               ("bogus 1", "script:1: unknown command 'bogus'")]:
            with self.subTest(setup=setup):
                run, _, _ = headless(setup + "\nwait 10\n")
                if not setup.startswith("bogus"):
                    self.assertEqual(run.stdout.strip(), message)
                self.run_script("fail.txt", setup + "\nwait 10\n")
                self.browser.wait_for("veklija.endedWith !== null", WAIT_S, "the end")
                self.assertNotEqual(self.browser.js("veklija.endedWith"), 0)
                self.assertEqual(self.browser.js("document.getElementById('ended-text').textContent"), message)

    def test_a_module_that_will_not_load_is_told(self):
        # A page served without its veklija.wasm (a broken upload): the page
        # says the game stopped and why, on its thread or in its worker.
        os.remove(os.path.join(self.site.dir, "veklija.wasm"))
        b = self.browser
        b.open(self.site.url())
        b.wait_for("veklija.endedWith !== null", WAIT_S, "the end")
        text = b.js("document.getElementById('ended-text').textContent")
        self.assertTrue(text.startswith("The game stopped: "), text)
        self.assertFalse(b.js("document.getElementById('ended').hidden"))


# --- a recording watched ------------------------------------------------------------------------

class Replay(Page):
    def test_a_dropped_recording_plays_with_the_players_keys(self):
        # A game of 12.7 s: its developer log on the runner is the reference.
        keys = ["Left", "Space", "Right", "Right", "Space", "Down", "Space", "Up", "Left", "Space"]
        recording = "wait 30\nkey Enter\nwait 30\n" + "".join(f"wait 10\nkey {keys[i % 10]}\n" for i in range(70))
        expected = []
        run, _, _ = headless(recording, dev_log=expected)
        self.assertEqual(run.returncode, 0, run.stderr)
        self.browser.open(self.site.url("?devlog"))
        self.browser.started()
        self.browser.js(f"veklija.replay.play({json.dumps(recording)})")
        self.browser.wait_for("veklija.replay.active", WAIT_S, "the recording playing")
        # On 10 s (unseen), back (from its start, unseen), paused, then 16x to its end.
        self.browser.key("ArrowRight")
        self.browser.wait_for("/^Veklija - 0:1\\d \\/ 0:12, 1x$/.test(document.title)", WAIT_S,
                              "a jump on: " + self.browser.js("document.title"))
        # The game has got there (a key during the jump would count from its
        # target, and a jump back from there need not start it again).
        self.browser.wait_for("veklija.virtualMs >= 10000", WAIT_S, "the jump on played through")
        self.browser.key("ArrowLeft")
        self.browser.wait_for("/^Veklija - 0:0\\d \\/ 0:12, 1x$/.test(document.title)", WAIT_S,
                              "a jump back: " + self.browser.js("document.title"))
        self.browser.key(" ", code="Space", key_code=32, text=" ")
        self.browser.wait_for("/, paused$/.test(document.title)", WAIT_S, "the pause")
        paused = self.browser.js("document.title")
        held = self.browser.js("veklija.virtualMs")
        time.sleep(1)  # wall time passing is what is tested: a paused replay's time must not pass with it
        self.assertEqual(self.browser.js("document.title"), paused)
        self.assertEqual(self.browser.js("veklija.virtualMs"), held, "the paused recording's time stands still")
        self.browser.key(" ", code="Space", key_code=32, text=" ")
        for _ in range(4):
            self.browser.key("+", code="Equal", key_code=187, text="+")
        self.browser.wait_for("/, 16x$/.test(document.title)", WAIT_S, "16x: " + self.browser.js("document.title"))
        self.browser.wait_for("/^Veklija - 0:12 \\/ 0:12/.test(document.title)", WAIT_S, "the end")
        # The game never saw the controls: the log's last run from the start
        # (after its last step back in time) is the runner's, frame for frame.
        def last_run():
            log = self.browser.js("veklija.devLog")
            last = 0
            for i in range(1, len(log)):
                if int(log[i].split()[1]) < int(log[i - 1].split()[1]):
                    last = i
            return last, log[last:]
        # Looked at until the last run has logged the recording's length (its
        # last lines may come a frame or two after the title's 0:12).
        last, run_again = eventually(last_run, lambda answer: len(answer[1]) >= len(expected))
        self.assertGreater(last, 0, "it ran again from its start")
        # (The page runs on after a recording's end; the runner closes there.)
        n = min(len(run_again), len(expected))
        self.assertGreater(n, len(expected) - 3, "it played to its end")
        self.assertEqual(run_again[:n], expected[:n])


# --- nothing grows, every fault ends the page ----------------------------------------------

# Pointer moves sent through the page's own handler, `count` of them in
# batches of `batch` a frame, as fast as the page takes them: the input of
# count / 60 seconds of a mouse moving all the time, in a few seconds.
FLOOD_JS = """
(function (count, batch) {
  return new Promise(function (done) {
    var sent = 0;
    function more() {
      var r = document.getElementById('screen').getBoundingClientRect();
      for (var i = 0; i < batch && sent < count; ++i, ++sent) {
        window.dispatchEvent(new PointerEvent('pointermove', {
          clientX: r.left + (sent * 7) % r.width, clientY: r.top + (sent * 13) % r.height }));
      }
      if (sent < count && veklija.endedWith === null) requestAnimationFrame(more); else done(sent);
    }
    more();
  });
})(COUNT, BATCH)
"""


# One pointer move through the page's own handler, to the game pixel GAME_X, GAME_Y.
MOVE_TO_JS = """
(function () {
  var r = document.getElementById('screen').getBoundingClientRect();
  window.dispatchEvent(new PointerEvent('pointermove', {
    clientX: r.left + (GAME_X + 0.5) * r.width / 640, clientY: r.top + (GAME_Y + 0.5) * r.height / 480 }));
})()
"""


class Hardening(Page):
    def test_a_flood_of_pointer_moves_leaves_the_heap_flat(self):
        b = self.browser
        b.open(self.site.url())
        b.started()  # the title screen drawn, the game asleep until input comes
        before = b.js("veklija.heapInUse()")
        # 300,000 moves: 83 minutes of a mouse at 60 moves a second, over
        # four times what once filled the heap; 300 frames of the page's, 5 s
        # (a minute and more on two cores busy with other tests).
        sent = b.js(FLOOD_JS.replace("COUNT", "300000").replace("BATCH", "1000"), await_promise=True, timeout=200)
        # Every batch delivered once a move sent after them has arrived.
        b.js(MOVE_TO_JS.replace("GAME_X", "123").replace("GAME_Y", "321"))
        b.wait_for("(p => p.x === 123 && p.y === 321)(veklija.stateNow().pointer) || veklija.endedWith !== null",
                   WAIT_S, "the move after the flood")
        self.assertIsNone(b.js("veklija.endedWith"), b.js("document.getElementById('ended-text').textContent"))
        self.assertEqual(sent, 300000)
        after = b.js("veklija.heapInUse()")
        self.assertLess(after - before, 64 * 1024, f"the heap grew from {before} to {after} bytes")
        print(f"heap in use {before} -> {after} bytes over {sent} moves; at most {b.js('veklija.heapClaimed()')} "
              f"claimed of {b.js('veklija.heapSize()')}")

    def test_a_burst_beyond_the_input_ring_arrives_whole_and_in_order(self):
        # 10,000 moves in one task while the game is busy: in its worker,
        # more than the ring it reads holds (4096); the rest waits on the
        # page and follows.
        b = self.browser
        b.open(self.site.url())
        b.started()
        # In one evaluation: the worker stalls as soon as it is told (at once),
        # and the burst goes in while it is busy, however slow the machine.
        b.js("""(function () {
          veklija.stall(1000, true);
          var r = document.getElementById('screen').getBoundingClientRect();
          function to(x, y) {
            window.dispatchEvent(new PointerEvent('pointermove', {
              clientX: r.left + (x + 0.5) * r.width / 640, clientY: r.top + (y + 0.5) * r.height / 480 }));
          }
          for (var i = 0; i < 10000; i++) to((i * 7) % 640, (i * 13) % 480);
          to(123, 321);
        })()""")
        b.wait_for("(p => p.x === 123 && p.y === 321)(veklija.stateNow().pointer)", WAIT_S, "the burst's last move")

    def test_a_long_recording_streams_in_the_same_heap(self):
        # 40,000 moves 250 us apart, about a megabyte: what once ran the page
        # out of memory before it started.
        lines = ["# veklija 1.0 recording", "time 1000.000000", "mouse 3", "adapter vga"]
        for i in range(40000):
            lines += [f"at {1000000 + i * 250}", f"move {i % 640} {i % 480}"]
        lines += ["at 11500000", "state end.json"]
        text = "\n".join(lines) + "\n"
        self.assertGreater(len(text), 900000)
        self.run_script("long.txt", text)
        b = self.browser
        b.wait_for("veklija.states['end.json'] !== undefined || veklija.endedWith !== null", 60, "the end of the recording")
        self.assertIsNone(b.js("veklija.endedWith"), b.js("document.getElementById('ended-text').textContent"))
        state = json.loads(b.js("veklija.states['end.json']"))
        self.assertEqual([state["pointer"]["x"], state["pointer"]["y"]], [39999 % 640, 39999 % 480])
        self.assertLess(b.js("veklija.heapInUse()"), 4 * 1024 * 1024)
        print(f"heap in use {b.js('veklija.heapInUse()')} bytes at the end of {len(text)} bytes of recording; "
              f"at most {b.js('veklija.heapClaimed()')} claimed of {b.js('veklija.heapSize()')}")

    def test_bad_bytes_in_a_script_are_told_as_the_runner_tells_them(self):
        for name, text, message in [
                ("nul.txt", "wait 1\nkey a\0b\nwait 1\n", "script:2: a NUL byte: this is not a text script"),
                ("long.txt", "wait 1\ntype " + "x" * 5000 + "\n", "script:2: the line is longer than 4096 bytes")]:
            with self.subTest(name=name):
                run, _, _ = headless(text)
                self.assertEqual(run.returncode, 2)
                self.assertIn(message.replace("script:", "-:"), run.stderr)
                self.run_script(name, text)
                self.browser.wait_for("veklija.endedWith !== null", WAIT_S, "the end")
                self.assertEqual(self.browser.js("veklija.endedWith"), 2)
                self.assertEqual(self.browser.js("document.getElementById('ended-text').textContent"), message)

    def test_a_trap_after_start_up_ends_the_page_with_its_message(self):
        b = self.browser
        b.open(self.site.url())
        b.started()  # the title screen drawn, the game asleep until input comes
        b.js("veklija.trapSoon()")
        # The title screen sleeps until input: a pointer move wakes it into the trap.
        b.js(FLOOD_JS.replace("COUNT", "1").replace("BATCH", "1"), await_promise=True)
        b.wait_for("veklija.endedWith !== null", WAIT_S, "the page's end after the trap")
        text = b.js("document.getElementById('ended-text').textContent")
        self.assertTrue(text.startswith("The game stopped: "), text)
        self.assertGreater(len(text), len("The game stopped: "), text)
        self.assertFalse(b.js("document.getElementById('ended').hidden"))
        self.assertTrue(b.js("!!document.getElementById('again')"))


def main():
    global HEADLESS, BUILD
    if len(sys.argv) != 4:
        print(__doc__)
        return 2
    HEADLESS, BUILD, group = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2]), sys.argv[3]
    return run_suite(BUILD, globals()[group], MISSING)


if __name__ == "__main__":
    sys.exit(main())
