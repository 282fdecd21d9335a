"""Figures of the web build in a headless Chromium (software rendering): the
page's size, load to the first title frame, the browser's CPU on the title
screen and in play, and the game's tick rate. Not a test: it prints a table.

The CPU rows stand above blank pages measured the same way: about:blank; an
empty page from the same server, navigated to from about:blank as the game
is (Chromium keeps working for some seconds after a navigation, so every
row waits SETTLE_S before it counts); the empty page listening for game
controllers (Chromium's pad service then reads the pads 250 times a second,
whatever the page does; its thread's own share is printed with every row);
that page with a bare 60 Hz setTimeout loop, what any page costs that
wakes once a frame; and, for comparison, the same loop in a worker that
sleeps in Atomics.wait (served cross-origin isolated, as SharedArrayBuffer
needs), what a wake costs off the page's main thread. The game's rows are
taken twice: served plainly, the game on the page's thread; served
cross-origin isolated, the game in its worker. What a wake-up costs
the machine itself is taken before and after. The browser starts
on about:blank and is left SETTLE_S to finish its own start before the
first row counts.

    measure_web.py WEB_BUILD_DIR [SECONDS_OF_CPU [SECONDS_OF_TICKS [SETTLE_S]]]"""

import functools
import glob
import gzip
import http.server
import os
import sys
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from browser import Browser, IsolatedHandler, Site  # noqa: E402

CLOCK_TICKS = os.sysconf("SC_CLK_TCK")


def pad_service_seconds(pids):
    """CPU seconds of Chromium's gamepad polling thread(s), to the nanosecond."""
    total = 0
    for pid in pids:
        for task in glob.glob(f"/proc/{pid}/task/*"):
            try:
                with open(f"{task}/comm") as f:
                    if f.read().strip() != "Gamepad polling":
                        continue
                with open(f"{task}/schedstat") as f:
                    total += int(f.read().split()[0])
            except (OSError, ValueError):
                pass
    return total / 1e9


def wake_cost_us(seconds=3):
    """What one wake-up costs this machine now: the CPU a thread of this
    script spends per wake sleeping to 60 Hz deadlines (Python's own work
    included). On a virtual machine it drifts, and every row with it."""
    stat = f"/proc/self/task/{threading.get_native_id()}/schedstat"
    with open(stat) as f:
        start_ns = int(f.read().split()[0])
    wakes, deadline = 0, time.monotonic()
    end = deadline + seconds
    while deadline < end:
        deadline += 1 / 60
        time.sleep(max(0.0, deadline - time.monotonic()))
        wakes += 1
    with open(stat) as f:
        return (int(f.read().split()[0]) - start_ns) / 1000 / wakes


def cpu_seconds(pids):
    total = 0
    for pid in pids:
        try:
            with open(f"/proc/{pid}/stat") as f:
                fields = f.read().rsplit(")", 1)[1].split()
            total += int(fields[11]) + int(fields[12])  # utime, stime
        except OSError:
            pass
    return total / CLOCK_TICKS


TICK_60_HZ = "const t = performance.now(), next = Math.ceil((t + 0.5) / (1000 / 60)) * (1000 / 60);"
LISTEN_FOR_PADS = "addEventListener('gamepadconnected', () => {});"

BLANK_PAGES = {
    "blank.html": "<!doctype html><title>blank</title>",
    "pads.html": "<!doctype html><title>pads</title><script>addEventListener('gamepadconnected', () => {});</script>",
    "timer.html": (f"<!doctype html><title>timer</title><script>{LISTEN_FOR_PADS}"
                   f"(function tick() {{ {TICK_60_HZ} setTimeout(tick, Math.round(next - t)); }})();</script>"),
}

# Served with the headers that make a page cross-origin isolated.
ISOLATED_PAGES = {
    "worker.html": (f"<!doctype html><title>worker</title><script>{LISTEN_FOR_PADS}"
                    "document.title = String(crossOriginIsolated); new Worker('sleeper.js');</script>"),
    "sleeper.js": (f"const cell = new Int32Array(new SharedArrayBuffer(4));"
                   f" for (;;) {{ {TICK_60_HZ} Atomics.wait(cell, 0, 0, next - t); }}"),
}


def serve_isolated(folder):
    for name, text in ISOLATED_PAGES.items():
        with open(os.path.join(folder, name), "w") as f:
            f.write(text)
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), functools.partial(IsolatedHandler, directory=folder))
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server


def share_over(browser, seconds):
    """The browser's CPU share over the time (all its processes), the wall
    time it took, and the pad service's share of it."""
    pids = browser.pids()
    start_pads, start_cpu, start = pad_service_seconds(pids), cpu_seconds(pids), time.monotonic()
    time.sleep(seconds)
    wall = time.monotonic() - start
    pads = 100 * (pad_service_seconds(pids) - start_pads) / wall
    return 100 * (cpu_seconds(pids) - start_cpu) / wall, wall, pads


def with_pads(share, pads):
    return f"{share:.1f} % of one core (the pad service {pads:.1f})"


def cpu_share(browser, seconds):
    """The browser's CPU share over the time, with the page's sleeps and presents a second."""
    sleeps, presents = browser.js("veklija.sleeps"), browser.js("veklija.presents")
    share, wall, pads = share_over(browser, seconds)
    sleeps = (browser.js("veklija.sleeps") - sleeps) / wall
    presents = (browser.js("veklija.presents") - presents) / wall
    return share, (f"{share:.1f} % of one core ({sleeps:.0f} sleeps and {presents:.1f} presents a second; "
                   f"the pad service {pads:.1f})")


def above(share, baselines):
    return (f"; above about:blank {share - baselines['about:blank']:.1f}, above the empty page "
            f"{share - baselines['blank.html']:.1f}, above it listening for pads {share - baselines['pads.html']:.1f}, "
            f"above its 60 Hz loop {share - baselines['timer.html']:.1f}")


def measure_game(browser, page, where, baselines, cpu_s, ticks_s, settle_s):
    """The game's rows: load, title, play and ticks, the game running `where`."""
    rows = []
    browser.send("Page.navigate", url="about:blank")
    time.sleep(1)
    loads = []
    for _ in range(5):
        browser.open(f"{page}seed=1&n={len(loads)}")
        browser.started()
        loads.append(browser.js("veklija.firstFrameMs"))
    if browser.js("veklija.inWorker") != (where == "in its worker"):
        raise SystemExit(f"the game does not run {where}")
    loads.sort()
    rows.append((f"load to the first title frame, the game {where} (5 loads, served locally)",
                 f"median {loads[2]:.0f} ms (from {loads[0]:.0f} to {loads[-1]:.0f})"))
    time.sleep(settle_s)
    share, title = cpu_share(browser, cpu_s)
    rows.append((f"browser CPU on the title screen, the game {where}, {cpu_s:.0f} s", title + above(share, baselines)))
    browser.char(" ")
    time.sleep(3)  # and the speaker's audio context at rest after the key that started it
    share, play = cpu_share(browser, cpu_s)
    rows.append((f"browser CPU in play, the game {where}, {cpu_s:.0f} s", play + above(share, baselines)))
    start_frames, start_virtual = browser.js("veklija.framesWaited"), browser.js("veklija.virtualMs")
    start = time.monotonic()
    time.sleep(ticks_s)
    frames = browser.js("veklija.framesWaited") - start_frames
    virtual = browser.js("veklija.virtualMs") - start_virtual
    wall = time.monotonic() - start
    rows.append((f"ticks per second in play, the game {where}, {ticks_s:.0f} s",
                 f"{frames / wall:.2f} ({frames:.0f} frames waited for; "
                 f"virtual time ran at {virtual / 1000 / wall * 100:.2f} % of the wall clock)"))
    return rows


def main():
    build = sys.argv[1]
    cpu_s = float(sys.argv[2]) if len(sys.argv) > 2 else 20
    ticks_s = float(sys.argv[3]) if len(sys.argv) > 3 else 60
    settle_s = float(sys.argv[4]) if len(sys.argv) > 4 else 10
    rows = []
    total_raw = total_gz = 0
    for name in ("veklija.wasm", "veklija.js", "speaker.wasm", "index.html", "manifest.webmanifest", "service_worker.js"):
        data = open(os.path.join(build, name), "rb").read()
        gz = len(gzip.compress(data, 9))
        total_raw += len(data)
        total_gz += gz
        rows.append((f"page size: {name}", f"{len(data):,} bytes, {gz:,} gzipped"))
    rows.append(("page size in all (icons aside)", f"{total_raw:,} bytes, {total_gz:,} gzipped"))

    wake_before = wake_cost_us()
    site = Site(build, BLANK_PAGES, isolated=False)
    isolated = serve_isolated(site.dir)
    browser = Browser(1280, 960)
    try:
        # What the browser costs with nothing to run: the rows the others
        # stand above. The browser's own start-up goes on for a while first.
        time.sleep(settle_s)
        baselines = {}
        for name, what in (("about:blank", "a blank page (about:blank)"),
                           ("blank.html", "an empty page from the same server"),
                           ("pads.html", "the empty page listening for game controllers"),
                           ("timer.html", "that page with a bare 60 Hz setTimeout loop"),
                           # A comparison: the game's rows are not set above it.
                           ("worker.html", "that page with the loop in a worker sleeping in Atomics.wait "
                                           "(cross-origin isolated)")):
            browser.send("Page.navigate", url="about:blank")
            time.sleep(1)
            if name == "worker.html":
                browser.send("Page.navigate", url=f"http://127.0.0.1:{isolated.server_address[1]}/{name}")
            elif name != "about:blank":
                browser.send("Page.navigate", url=f"http://127.0.0.1:{site.port}/{name}")
            time.sleep(settle_s)
            if name == "worker.html" and browser.js("document.title") != "true":
                raise SystemExit("the worker page is not cross-origin isolated")
            baselines[name], _, pads = share_over(browser, cpu_s)
            rows.append((f"browser CPU on {what}, {cpu_s:.0f} s", with_pads(baselines[name], pads)))
        # The game on the page's own thread (?mainthread: once its service
        # worker has it, a page is served isolated from any server), then in
        # its worker (served cross-origin isolated, as scripts/serve-web.sh does).
        for where, page in (("on the page's thread", site.url("?")),
                            ("in its worker", f"http://127.0.0.1:{isolated.server_address[1]}/index.html?")):
            rows.extend(measure_game(browser, page, where, baselines, cpu_s, ticks_s, settle_s))
    finally:
        browser.close()
        isolated.shutdown()
        isolated.server_close()
        site.close()
    rows.append(("a wake-up of a thread of this script (sleeping to 60 Hz deadlines), before / after the rows",
                 f"{wake_before:.0f} / {wake_cost_us():.0f} us of CPU"))
    print("| measure | result |\n|---|---|")
    for name, value in rows:
        print(f"| {name} | {value} |")


if __name__ == "__main__":
    main()
