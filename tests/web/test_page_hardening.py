"""The page against a broken server, a broken copy on the device and files
that are not recordings, in a real headless Chromium:

  OfflineCopy   a server caught half-updated (a new service worker with the
                old veklija.wasm, or a veklija.wasm cut short) never becomes
                the copy kept on the device: the old version still starts
                offline; a copy on the device that will not start falls back
                to the server, says so, and is mended.
  DroppedFiles  a dropped file that is not a recording, or a bad one (a NUL
                byte, a byte-order mark), is refused with the desktop's words,
                shown beside the picture, never over it, until dismissed.

    test_page_hardening.py HEADLESS_BINARY WEB_BUILD_DIR GROUP

Exits 77 (skipped) when the web build or Chromium is missing.
"""

import base64
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time

from suite import run_suite  # noqa: E402

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import test_web  # noqa: E402
from test_web import MISSING, Page  # noqa: E402

SOURCE = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))

NOTICE = "document.getElementById('notice')"
NOTICE_SHOWN = f"(!{NOTICE}.hidden && getComputedStyle({NOTICE}).display !== 'none')"
NOTICE_TEXT = "document.getElementById('notice-text').textContent"
# The notice's rectangle, and whether a point at its text's centre hits it (nothing lies over it).
NOTICE_RECT = f"""(() => {{
  const r = {NOTICE}.getBoundingClientRect(), t = document.getElementById('notice-text').getBoundingClientRect();
  const hit = document.elementFromPoint(t.left + t.width / 2, t.top + t.height / 2);
  return {{ left: r.left, top: r.top, right: r.right, bottom: r.bottom, onTop: !!hit && {NOTICE}.contains(hit),
           windowWidth: innerWidth, windowHeight: innerHeight }};
}})()"""


class PageChecks(Page):
    def assertNoticeBesideThePicture(self):
        b = self.browser
        notice, picture = b.js(NOTICE_RECT), b.js("veklija.layout()")
        self.assertTrue(notice["onTop"], "nothing lies over the notice")
        self.assertTrue(0 <= notice["left"] and notice["right"] <= notice["windowWidth"] and
                        0 <= notice["top"] and notice["bottom"] <= notice["windowHeight"], notice)
        apart = (notice["bottom"] <= picture["top"] or notice["top"] >= picture["top"] + picture["height"] or
                 notice["right"] <= picture["left"] or notice["left"] >= picture["left"] + picture["width"])
        self.assertTrue(apart, f"the notice {notice} lies over the picture {picture}")


# --- the copy kept on the device ---------------------------------------------------------------

class OfflineCopy(PageChecks):
    any_mode = True  # the service worker serves the page isolated, whatever the server did

    def setUp(self):
        super().setUp()
        self.site.pin_main_thread = False  # the page as a player has it

    def controlled(self):
        self.browser.wait_for("navigator.serviceWorker.controller !== null && "
                              "navigator.serviceWorker.controller.state === 'activated'", 30,
                              "the service worker to take the page")
        return self.browser.js("caches.keys()", await_promise=True)

    def path(self, name):
        return os.path.join(self.site.dir, name)

    def newer(self, *names):
        # The test server dates files to the second and answers "not modified"
        # to a check within the second the first copy was made: date them later.
        later = time.time() + 5
        for name in names:
            os.utime(self.path(name), (later, later))

    def try_update(self):
        """Asks the browser for the server's service worker; answers the states its install went through."""
        b = self.browser
        b.js("""window.installs = [];
          navigator.serviceWorker.getRegistration().then(r => {
            r.addEventListener('updatefound', () => {
              const w = r.installing;
              installs.push(w.state);
              w.addEventListener('statechange', () => installs.push(w.state));
            });
            return r.update().catch(() => null);
          })""", await_promise=True)
        b.wait_for("installs.includes('redundant') || installs.includes('installed')", 60, "the install's end")
        return b.js("installs")

    def test_a_half_updated_server_never_becomes_the_copy(self):
        b = self.browser
        url = self.site.url("?seed=5")
        b.open(url)
        b.started()
        old = self.controlled()
        with open(self.path("veklija.wasm"), "rb") as f:
            old_wasm = f.read()
        # The page is rebuilt (its script and module changed) and its
        # service worker written for the new files...
        with open(self.path("veklija.js"), "a") as f:
            f.write("\n// rebuilt\n")
        with open(self.path("veklija.wasm"), "ab") as f:
            f.write(b"\0\x08\x07rebuilt")  # a custom section: a module as good as before, other bytes
        with open(self.path("veklija.wasm"), "rb") as f:
            new_wasm = f.read()
        run = subprocess.run([os.path.join(SOURCE, "scripts/web-offline.sh"), self.site.dir], capture_output=True,
                             text=True)
        self.assertEqual(run.returncode, 0, run.stderr)
        # ... but the server has the old module still, or the new one cut short.
        for what, wasm in [("the old veklija.wasm", old_wasm), ("veklija.wasm cut short", new_wasm[:len(new_wasm) // 2])]:
            with self.subTest(what):
                with open(self.path("veklija.wasm"), "wb") as f:
                    f.write(wasm)
                self.newer("veklija.js", "veklija.wasm", "service_worker.js")
                states = self.try_update()
                self.assertEqual(states[-1], "redundant", f"the install went {states}")
                self.assertNotIn("installed", states)
                self.assertTrue(b.js("document.getElementById('update').hidden"), "no new version is offered")
                self.assertEqual(b.js("caches.keys()", await_promise=True), old, "nothing of the new version kept")
        # With the server gone the old version starts from the device, and plays.
        self.site.stop()
        b.reload(url)
        b.started()
        self.assertEqual(b.js("caches.keys()", await_promise=True), old)
        text = b.js("fetch('veklija.js').then(r => r.text())", await_promise=True)
        self.assertFalse(text.endswith("// rebuilt\n"), "the old files are served")
        presents = b.js("veklija.presents")
        b.char(" ")
        b.wait_for(f"veklija.presents > {presents}", 20, "the game to answer a key")
        self.assertIsNone(b.js("veklija.endedWith"), b.js("document.getElementById('ended-text').textContent"))
        # Once the server has the whole new version, it is taken as before.
        self.site.start()
        with open(self.path("veklija.wasm"), "wb") as f:
            f.write(new_wasm)
        self.newer("veklija.js", "veklija.wasm", "service_worker.js")
        self.assertEqual(self.try_update()[-1], "installed")
        b.wait_for("!document.getElementById('update').hidden", 20, "the new version to be offered")

    def test_a_copy_that_will_not_start_comes_from_the_server_and_is_mended(self):
        b = self.browser
        url = self.site.url("?seed=5")
        b.open(url)
        b.started()
        names = self.controlled()
        self.assertEqual(len(names), 1)
        # The module kept on the device is damaged (a copy kept by a
        # worker that never checked it, or storage gone bad).
        b.js(f"caches.open({json.dumps(names[0])}).then(c => c.put('veklija.wasm', new Response("
             "new Uint8Array([0, 97, 115, 109, 1, 0, 0, 0, 1, 2, 3]), "
             "{ headers: { 'Content-Type': 'application/wasm' } })))", await_promise=True)
        b.reload(url)
        # It fails from the device, asks the service worker for the server's
        # files and loads again: the game starts and the page says why.
        b.wait_for("window.veklija && veklija.offline && veklija.offline.fromServer === 'mended' && "
                   "veklija.presents > 0", 60, "the page from the server")
        self.assertIsNone(b.js("veklija.endedWith"), b.js("document.getElementById('ended-text').textContent"))
        b.wait_for(NOTICE_SHOWN, 10, "the notice")
        self.assertEqual(b.js(NOTICE_TEXT), "The copy of the game kept on this device would not start: this page "
                                            "came from the server, and the copy is mended.")
        self.assertNoticeBesideThePicture()
        # The copy was mended: with the server gone the page starts from it.
        self.site.stop()
        b.reload(url)
        b.started()
        self.assertIsNone(b.js("veklija.offline.fromServer"))
        self.assertIsNone(b.js("veklija.endedWith"), b.js("document.getElementById('ended-text').textContent"))
        self.assertFalse(b.js(NOTICE_SHOWN), "nothing to say")


# --- a dropped file that is no recording --------------------------------------------------------

# A file dropped on the page as a player drops one: a DataTransfer with the file.
DROP_JS = """
(function (name, b64) {
  var bin = atob(b64), bytes = new Uint8Array(bin.length);
  for (var i = 0; i < bin.length; i++) bytes[i] = bin.charCodeAt(i);
  var dt = new DataTransfer();
  dt.items.add(new File([bytes], name, { type: 'text/plain' }));
  document.getElementById('screen').dispatchEvent(new DragEvent('drop', { dataTransfer: dt, bubbles: true,
                                                                         cancelable: true }));
})(NAME, DATA)
"""

RECORDING = b"# veklija 1.0 recording\ntime 1000.000000\nmouse 3\nadapter vga\nat 1000000\nkey Enter\nat 2000000\n"
NOT_RECORDINGS = [
    ("notes.txt", b"Shopping list\nmilk\n"),
    ("picture.txt", "\u00e9t\u00e9 \u2014 no script at all\n".encode()),
    ("saved-with-bom.txt", b"\xef\xbb\xbf" + RECORDING),
]


def runner_says(name, data):
    """The headless runner's (and so the desktop's) words for the file, one line a problem."""
    work = tempfile.mkdtemp(prefix="veklija-drop-")
    try:
        with open(os.path.join(work, name), "wb") as f:
            f.write(data)
        run = subprocess.run([test_web.HEADLESS, name], cwd=work, capture_output=True, text=True, timeout=60)
        return run.returncode, run.stderr.strip()
    finally:
        shutil.rmtree(work, ignore_errors=True)


class DroppedFiles(PageChecks):
    def drop(self, name, data):
        self.browser.js(DROP_JS.replace("NAME", json.dumps(name))
                        .replace("DATA", json.dumps(base64.b64encode(data).decode())))

    def test_a_file_that_is_no_recording_is_told_beside_the_picture(self):
        b = self.browser
        b.open(self.site.url())
        b.started()
        whole = b.js("veklija.layout()")
        for name, data in NOT_RECORDINGS:
            with self.subTest(name):
                code, expected = runner_says(name, data)
                self.assertEqual(code, 2, expected)
                self.assertTrue(expected.startswith(name + ":"), expected)
                self.drop(name, data)
                b.wait_for(f"{NOTICE_SHOWN} && {NOTICE_TEXT} === {json.dumps(expected)}", 20,
                           f"the notice {expected!r}, not {b.js(NOTICE_TEXT)!r}")
                self.assertNoticeBesideThePicture()
                self.assertFalse(b.js("veklija.replay.active"), "nothing is played")
                self.assertIsNone(b.js("veklija.endedWith"))
                # Dismissed at its button, it goes, and the picture has its room again.
                r = b.js("(r => [r.left + r.width / 2, r.top + r.height / 2])"
                         "(document.getElementById('notice-close').getBoundingClientRect())")
                b.click(*r)
                b.wait_for(f"!{NOTICE_SHOWN}", 10, "the notice to go")
                b.wait_for(f"JSON.stringify(veklija.layout()) === {json.dumps(json.dumps(whole, separators=(',', ':')))}",
                           10, f"the picture as it was, {whole}, not {b.js('veklija.layout()')}")
        self.assertIn("a byte-order mark", expected)

    def test_the_same_recording_without_its_mark_plays(self):
        # The mark is all that was wrong: the same bytes without it play.
        b = self.browser
        b.open(self.site.url())
        b.started()
        self.drop("game.txt", RECORDING)
        b.wait_for("veklija.replay.active", 20, "the recording playing")
        self.assertFalse(b.js(NOTICE_SHOWN))


def main():
    if len(sys.argv) != 4:
        print(__doc__)
        return 2
    test_web.HEADLESS, test_web.BUILD = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    group = sys.argv[3]
    return run_suite(test_web.BUILD, globals()[group], MISSING, needs="service_worker.js")


if __name__ == "__main__":
    sys.exit(main())
