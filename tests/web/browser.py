"""A real headless Chromium on the web build, driven over the DevTools
protocol: the page served on 127.0.0.1 from a folder holding the build and
the test's scripts, input dispatched as the browser's own events, and the
page's test hooks (window.veklija) read back."""

import base64
import functools
import http.server
import json
import os
import shutil
import subprocess
import tempfile
import threading
import time
import urllib.request

import websocket

WIDTH, HEIGHT = 640, 480

# How long any look waits for what it looks for: a change shows within a
# frame, but a busy machine (tests side by side on two cores) may show it
# seconds late.
WAIT_S = 30


def eventually(attempt, done, timeout=WAIT_S, pause=0.05):
    """attempt() again, pause s apart, until done(its answer) or timeout s
    have passed; answers the last answer, for the caller to hold against
    what it wanted (and tell what it got)."""
    deadline = time.monotonic() + timeout
    while True:
        answer = attempt()
        if done(answer) or time.monotonic() >= deadline:
            return answer
        time.sleep(pause)


def steady(look, pause=0.5, timeout=WAIT_S):
    """look()'s answer once two looks pause s apart agree: for what settles
    (a step under way, input still being taken) rather than becomes something."""
    looks = [None]

    def again():
        looks.append(look())
        return looks[-2] == looks[-1]
    eventually(again, bool, timeout, pause)
    return looks[-1]


class _QuietHandler(http.server.SimpleHTTPRequestHandler):
    isolated = False

    def log_message(self, *args):
        pass

    def end_headers(self):
        if self.isolated:  # as scripts/serve-web.sh serves the page: the game then runs in a worker
            self.send_header("Cross-Origin-Opener-Policy", "same-origin")
            self.send_header("Cross-Origin-Embedder-Policy", "require-corp")
        super().end_headers()


class IsolatedHandler(_QuietHandler):
    """Serves a folder cross-origin isolated, quietly."""
    isolated = True


def isolated_by_default():
    """Whether the tests serve the page cross-origin isolated (VEKLIJA_WEB_ISOLATED=1)."""
    return os.environ.get("VEKLIJA_WEB_ISOLATED") == "1"


class Site:
    """The build folder's files plus scripts, served on 127.0.0.1, cross-origin
    isolated or not (by default as VEKLIJA_WEB_ISOLATED says). Not isolated,
    the page's addresses ask for the game on the page's own thread
    (?mainthread), as the page's service worker serves it isolated after
    the first visit; unless pin_main_thread is set False."""

    def __init__(self, build_dir, scripts=None, isolated=None):
        self.isolated = isolated_by_default() if isolated is None else isolated
        self.pin_main_thread = not self.isolated
        self.dir = tempfile.mkdtemp(prefix="veklija-web-")
        for name in os.listdir(build_dir):
            if os.path.isfile(os.path.join(build_dir, name)):
                shutil.copy(os.path.join(build_dir, name), self.dir)
        for name, text in (scripts or {}).items():
            self.add_script(name, text)
        self.port = 0
        self.server = None
        self.start()

    def start(self):
        """Serves (again, on the same port once it had one)."""
        handler = functools.partial(IsolatedHandler if self.isolated else _QuietHandler, directory=self.dir)
        self.server = http.server.ThreadingHTTPServer(("127.0.0.1", self.port), handler)
        self.port = self.server.server_address[1]
        threading.Thread(target=self.server.serve_forever, daemon=True).start()

    def stop(self):
        """The server goes away; the folder stays."""
        if self.server is not None:
            self.server.shutdown()
            self.server.server_close()
            self.server = None

    def add_script(self, name, text):
        with open(os.path.join(self.dir, name), "w") as f:
            f.write(text)

    def url(self, query=""):
        if self.pin_main_thread:
            query = "?mainthread" + ("&" + query[1:] if query.startswith("?") else query)
        return f"http://127.0.0.1:{self.port}/index.html{query}"

    def close(self):
        self.stop()
        shutil.rmtree(self.dir, ignore_errors=True)


class Browser:
    """One Chromium with one page."""

    def __init__(self, width=1280, height=960, extra_args=()):
        # A profile of its own, and a debugging port Chromium picks itself
        # and writes into it: browsers started side by side never meet.
        self.profile = tempfile.mkdtemp(prefix="veklija-chromium-")
        args = ["chromium", "--headless=new", "--no-sandbox", "--disable-gpu", "--no-first-run",
                "--no-default-browser-check", "--disable-extensions", "--mute-audio",
                f"--user-data-dir={self.profile}", "--remote-debugging-port=0",
                "--remote-debugging-address=127.0.0.1", f"--window-size={width},{height}",
                *extra_args, "about:blank"]
        self.process = subprocess.Popen(args, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        deadline = time.time() + 30
        targets = None
        port = None
        while time.time() < deadline:
            try:
                if port is None:
                    port = self._debugging_port()
                    if port is None:
                        time.sleep(0.1)
                        continue
                with urllib.request.urlopen(f"http://127.0.0.1:{port}/json/list", timeout=2) as r:
                    targets = [t for t in json.load(r) if t.get("type") == "page"]
                if targets:
                    break
            except OSError:
                pass
            time.sleep(0.1)
        if not targets:
            self.close()
            raise RuntimeError("chromium did not come up")
        self.target_id = targets[0]["id"]
        self.ws = websocket.create_connection(targets[0]["webSocketDebuggerUrl"], timeout=60,
                                              suppress_origin=True)
        self.next_id = 0
        self.viewport(width, height)

    def _debugging_port(self):
        """The port in the profile's DevToolsActivePort, once Chromium has written it whole."""
        try:
            with open(os.path.join(self.profile, "DevToolsActivePort")) as f:
                lines = f.read().splitlines()
        except OSError:
            return None
        return int(lines[0]) if len(lines) >= 2 and lines[0].isdigit() else None

    # --- protocol ---------------------------------------------------------------------
    def send(self, method, **params):
        self.next_id += 1
        my_id = self.next_id
        self.ws.send(json.dumps({"id": my_id, "method": method, "params": params}))
        while True:
            message = json.loads(self.ws.recv())
            if message.get("id") == my_id:
                if "error" in message:
                    raise RuntimeError(f"{method}: {message['error']}")
                return message.get("result", {})

    def js(self, expression, await_promise=False, timeout=None):
        """The expression's value. A promise awaited that takes long (work
        paced by the page's frames) may be given a limit above the usual 60 s."""
        if timeout is not None:
            self.ws.settimeout(timeout)
        try:
            result = self.send("Runtime.evaluate", expression=expression, returnByValue=True,
                               awaitPromise=await_promise)
        finally:
            if timeout is not None:
                self.ws.settimeout(60)
        if "exceptionDetails" in result:
            raise RuntimeError(f"{expression}: {result['exceptionDetails']}")
        return result["result"].get("value")

    def viewport(self, width, height, scale=1):
        self.send("Emulation.setDeviceMetricsOverride", width=width, height=height,
                  deviceScaleFactor=scale, mobile=False)

    def phone(self, width, height, scale=3):
        """A phone: its screen in CSS pixels at `scale` device pixels each, touch, and a
        coarse pointer that cannot hover."""
        self.send("Emulation.setDeviceMetricsOverride", width=width, height=height, deviceScaleFactor=scale,
                  mobile=True, screenOrientation={"type": "landscapePrimary" if width > height else "portraitPrimary",
                                                  "angle": 90 if width > height else 0})
        self.send("Emulation.setTouchEmulationEnabled", enabled=True, maxTouchPoints=5)
        self.send("Emulation.setEmulatedMedia", features=[{"name": "pointer", "value": "coarse"},
                                                          {"name": "hover", "value": "none"},
                                                          {"name": "any-pointer", "value": "coarse"},
                                                          {"name": "any-hover", "value": "none"}])

    def before_load(self, source):
        """Runs source in every page this tab loads, before the page's own scripts."""
        self.send("Page.enable")
        self.send("Page.addScriptToEvaluateOnNewDocument", source=source)

    def hide(self):
        """Another tab comes to the front: this page is hidden. Answers that tab."""
        other = self.send("Target.createTarget", url="about:blank")["targetId"]
        self.send("Target.activateTarget", targetId=other)
        return other

    def show(self, other):
        self.send("Target.activateTarget", targetId=self.target_id)
        self.send("Target.closeTarget", targetId=other)

    def open(self, url):
        """Loads the page afresh and waits until its script has run."""
        self.send("Page.navigate", url=url)
        self.wait_loaded(url)

    def reload(self, url):
        """Loads the page again (its service worker may answer) and waits for the new one."""
        self.js("window.veklijaOldPage = true")
        self.send("Page.reload", ignoreCache=False)
        self.wait_loaded(url)

    def wait_loaded(self, url):
        self.wait_for(f"window.veklijaOldPage === undefined && location.href === {json.dumps(url)} && "
                      "document.readyState === 'complete' && window.veklija !== undefined", 30, f"the page {url}")

    def wait_for(self, expression, timeout=WAIT_S, what=None):
        """Waits until the page's expression is true; answers its value."""
        def look():
            try:
                return self.js(expression)
            except RuntimeError:
                return None  # the page is still loading
        value = eventually(look, bool, timeout)
        if not value:
            raise AssertionError(f"timed out after {timeout} s waiting for {what or expression}")
        return value

    def started(self, timeout=WAIT_S):
        """Waits until the first picture has been presented and the game has
        gone on to wait (for input, on the title screen, or for a frame):
        what it drew on its way up is drawn, and input finds it listening."""
        self.wait_for("window.veklija && veklija.presents > 0", timeout, "the first frame")
        self.wait_for("veklija.sleeps > 0", timeout, "the game to wait after its first frame")

    def pointer_at(self, x, y, what=None):
        """Waits until the page has presented its pointer at the game pixel x, y."""
        self.wait_for(f"(p => p.visible && p.x === {x} && p.y === {y})(veklija.pointer)", WAIT_S,
                      what or f"the pointer drawn at {x},{y}")

    # --- input ----------------------------------------------------------------------------
    def key(self, key, code=None, key_code=0, text=None, modifiers=0):
        down = {"type": "keyDown" if text is None else "keyDown", "key": key, "code": code or key,
                "windowsVirtualKeyCode": key_code, "modifiers": modifiers}
        if text is not None:
            down["text"] = text
        self.send("Input.dispatchKeyEvent", **down)
        self.send("Input.dispatchKeyEvent", type="keyUp", key=key, code=code or key,
                  windowsVirtualKeyCode=key_code, modifiers=modifiers)

    def char(self, c):
        """A printable key."""
        self.key(c, code="Key" + c.upper() if c.isalpha() else None, key_code=ord(c.upper()), text=c)

    def mouse(self, kind, x, y, button="none", buttons=0):
        self.send("Input.dispatchMouseEvent", type=kind, x=x, y=y, button=button, buttons=buttons,
                  clickCount=1 if kind != "mouseMoved" else 0)

    def click(self, x, y):
        self.mouse("mouseMoved", x, y)
        self.mouse("mousePressed", x, y, "left", 1)
        self.mouse("mouseReleased", x, y, "left", 0)

    def tap(self, x, y):
        self.send("Input.dispatchTouchEvent", type="touchStart", touchPoints=[{"x": x, "y": y}])
        self.send("Input.dispatchTouchEvent", type="touchEnd", touchPoints=[])

    def touch(self, kind, x=None, y=None):
        """One finger: kind is touchStart, touchMove or touchEnd."""
        points = [] if kind == "touchEnd" else [{"x": x, "y": y}]
        self.send("Input.dispatchTouchEvent", type=kind, touchPoints=points)

    # --- pictures ---------------------------------------------------------------------------
    def frame(self):
        """The last presented 640 x 480 picture as RGB bytes, pointer masked out as black."""
        rgba = base64.b64decode(self.js("veklija.frameRGBA()"))
        pointer = self.js("veklija.pointer")
        return mask_pointer(rgb_of(rgba), pointer)

    def shot(self, name):
        data = self.js(f"veklija.shotRGBA({json.dumps(name)})")
        return None if data is None else rgb_of(base64.b64decode(data))

    def screenshot(self, path):
        data = self.send("Page.captureScreenshot", format="png")["data"]
        with open(path, "wb") as f:
            f.write(base64.b64decode(data))

    def pids(self):
        """Chromium's processes: the browser and its children."""
        out = subprocess.run(["ps", "-o", "pid=", "--ppid", str(self.process.pid)],
                             capture_output=True, text=True).stdout.split()
        pids = [self.process.pid] + [int(p) for p in out]
        more = []
        for p in pids[1:]:
            more += [int(q) for q in subprocess.run(["ps", "-o", "pid=", "--ppid", str(p)],
                                                    capture_output=True, text=True).stdout.split()]
        return pids + more

    def close(self):
        try:
            self.ws.close()
        except Exception:
            pass
        self.process.terminate()
        try:
            self.process.wait(10)
        except subprocess.TimeoutExpired:
            self.process.kill()
        shutil.rmtree(self.profile, ignore_errors=True)


def rgb_of(rgba):
    out = bytearray(len(rgba) // 4 * 3)
    out[0::3] = rgba[0::4]
    out[1::3] = rgba[1::4]
    out[2::3] = rgba[2::4]
    return bytes(out)


POINTER_W, POINTER_H = 12, 17


def mask_pointer(rgb, pointer):
    """Blacks out the pointer's rectangle, where the page drew its arrow."""
    if not pointer or not pointer.get("visible"):
        return rgb
    out = bytearray(rgb)
    for y in range(pointer["y"], min(HEIGHT, pointer["y"] + POINTER_H)):
        start = (y * WIDTH + pointer["x"]) * 3
        end = (y * WIDTH + min(WIDTH, pointer["x"] + POINTER_W)) * 3
        out[start:end] = bytes(end - start)
    return bytes(out)


def png_rgb(path):
    """A PNG's pixels as RGB bytes (ImageMagick reads them)."""
    return subprocess.run(["convert", path, "-depth", "8", "rgb:-"], capture_output=True, check=True).stdout


def differing_pixels(a, b):
    return sum(1 for i in range(0, min(len(a), len(b)), 3) if a[i:i + 3] != b[i:i + 3]) + abs(len(a) - len(b)) // 3
