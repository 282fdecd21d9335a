"""Figures of the web build in a headless Chromium (software rendering): the
page's size, load to the first title frame, the browser's CPU on the title
screen and in play, and the game's tick rate. Not a test: it prints a table.

The CPU rows stand above blank pages measured the same way: about:blank; an
empty page from the same server, navigated to from about:blank as the game
is (Chromium keeps working for some seconds after a navigation, so every
row waits SETTLE_S before it counts); the empty page listening for game
controllers (Chromium's pad service then reads the pads 250 times a second,
whatever the page does); and that page with a bare 60 Hz setTimeout loop,
what any page costs that wakes once a frame.

    measure_web.py WEB_BUILD_DIR [SECONDS_OF_CPU [SECONDS_OF_TICKS [SETTLE_S]]]"""

import gzip
import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from browser import Browser, Site  # noqa: E402

CLOCK_TICKS = os.sysconf("SC_CLK_TCK")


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


BLANK_PAGES = {
    "blank.html": "<!doctype html><title>blank</title>",
    "pads.html": "<!doctype html><title>pads</title><script>addEventListener('gamepadconnected', () => {});</script>",
    "timer.html": ("<!doctype html><title>timer</title><script>addEventListener('gamepadconnected', () => {});"
                   "(function tick() { const t = performance.now(), next = Math.ceil((t + 0.5) / (1000 / 60)) * (1000 / 60);"
                   " setTimeout(tick, Math.round(next - t)); })();</script>"),
}


def share_over(browser, seconds):
    """The browser's CPU share over the time (all its processes), and the wall time it took."""
    pids = browser.pids()
    start_cpu, start = cpu_seconds(pids), time.monotonic()
    time.sleep(seconds)
    wall = time.monotonic() - start
    return 100 * (cpu_seconds(pids) - start_cpu) / wall, wall


def cpu_share(browser, seconds):
    """The browser's CPU share over the time, with the page's sleeps and presents a second."""
    sleeps, presents = browser.js("veklija.sleeps"), browser.js("veklija.presents")
    share, wall = share_over(browser, seconds)
    sleeps = (browser.js("veklija.sleeps") - sleeps) / wall
    presents = (browser.js("veklija.presents") - presents) / wall
    return share, f"{share:.1f} % of one core ({sleeps:.0f} sleeps and {presents:.1f} presents a second)"


def above(share, baselines):
    return (f"; above about:blank {share - baselines['about:blank']:.1f}, above the empty page "
            f"{share - baselines['blank.html']:.1f}, above it listening for pads {share - baselines['pads.html']:.1f}, "
            f"above its 60 Hz loop {share - baselines['timer.html']:.1f}")


def main():
    build = sys.argv[1]
    cpu_s = float(sys.argv[2]) if len(sys.argv) > 2 else 20
    ticks_s = float(sys.argv[3]) if len(sys.argv) > 3 else 60
    settle_s = float(sys.argv[4]) if len(sys.argv) > 4 else 10
    rows = []
    total_raw = total_gz = 0
    for name in ("veklija.wasm", "veklija.js", "index.html", "manifest.webmanifest", "service_worker.js"):
        data = open(os.path.join(build, name), "rb").read()
        gz = len(gzip.compress(data, 9))
        total_raw += len(data)
        total_gz += gz
        rows.append((f"page size: {name}", f"{len(data):,} bytes, {gz:,} gzipped"))
    rows.append(("page size in all (icons aside)", f"{total_raw:,} bytes, {total_gz:,} gzipped"))

    site = Site(build, BLANK_PAGES)
    browser = Browser(1280, 960)
    try:
        # What the browser costs with nothing to run: the rows the others stand above.
        baselines = {}
        # about:blank last: the browser's own start-up goes on for a while.
        for name, what in (("blank.html", "an empty page from the same server"),
                           ("pads.html", "the empty page listening for game controllers"),
                           ("timer.html", "that page with a bare 60 Hz setTimeout loop"),
                           ("about:blank", "a blank page (about:blank)")):
            browser.send("Page.navigate", url="about:blank")
            time.sleep(1)
            if name != "about:blank":
                browser.send("Page.navigate", url=f"http://127.0.0.1:{site.port}/{name}")
            time.sleep(settle_s)
            baselines[name] = share_over(browser, cpu_s)[0]
            rows.append((f"browser CPU on {what}, {cpu_s:.0f} s", f"{baselines[name]:.1f} % of one core"))
        browser.send("Page.navigate", url="about:blank")
        time.sleep(1)
        loads = []
        for _ in range(5):
            browser.open(site.url(f"?seed=1&n={len(loads)}"))
            browser.started()
            loads.append(browser.js("veklija.firstFrameMs"))
        loads.sort()
        rows.append(("load to the first title frame (5 loads, served locally)",
                     f"median {loads[2]:.0f} ms (from {loads[0]:.0f} to {loads[-1]:.0f})"))
        time.sleep(settle_s)
        share, title = cpu_share(browser, cpu_s)
        rows.append((f"browser CPU on the title screen, {cpu_s:.0f} s", title + above(share, baselines)))
        browser.char(" ")
        time.sleep(3)  # and the speaker's audio context at rest after the key that started it
        share, play = cpu_share(browser, cpu_s)
        rows.append((f"browser CPU in play, {cpu_s:.0f} s", play + above(share, baselines)))
        start_frames, start_virtual = browser.js("veklija.framesWaited"), browser.js("veklija.virtualMs")
        start = time.monotonic()
        time.sleep(ticks_s)
        frames = browser.js("veklija.framesWaited") - start_frames
        virtual = browser.js("veklija.virtualMs") - start_virtual
        wall = time.monotonic() - start
        rows.append((f"ticks per second in play, {ticks_s:.0f} s", f"{frames / wall:.2f} ({frames:.0f} frames waited for; "
                     f"virtual time ran at {virtual / 1000 / wall * 100:.2f} % of the wall clock)"))
    finally:
        browser.close()
        site.close()
    print("| measure | result |\n|---|---|")
    for name, value in rows:
        print(f"| {name} | {value} |")


if __name__ == "__main__":
    main()
