"""The README's pictures of the page, taken in a headless Chromium.

    take_picture.py WEB_BUILD_DIR OUT.png           the title screen in a window of
                                                     1200 x 800, the pointer over the well
    take_picture.py WEB_BUILD_DIR OUT.png --phone   a game in play on a phone held
                                                     sideways (844 x 390 at 3x, touch)"""

import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from browser import HEIGHT, WIDTH, Browser, Site  # noqa: E402

phone = "--phone" in sys.argv[3:]
site = Site(sys.argv[1])
browser = Browser(844, 390) if phone else Browser(1200, 800)
try:
    if phone:
        browser.phone(844, 390)
    browser.open(site.url("?seed=1"))
    browser.started()
    if phone:
        # Start a game by the Enter key of the touch controls and let blocks fall.
        r = browser.js("(r => [r.left + r.width / 2, r.top + r.height / 2])"
                       "(document.querySelector('[data-key=Enter]').getBoundingClientRect())")
        browser.touch("touchStart", *r)
        time.sleep(0.05)  # a finger's tap lasts a moment
        browser.touch("touchEnd")
        browser.wait_for("veklija.virtualMs >= 6000", what="six seconds of play")
    else:
        browser.mouse("mouseMoved", 700, 420)
        r = browser.js("veklija.layout()")
        browser.pointer_at(int((700 - r["left"]) * WIDTH / r["width"]), int((420 - r["top"]) * HEIGHT / r["height"]))
    browser.screenshot(sys.argv[2])
finally:
    browser.close()
    site.close()
