"""docs/pictures/browser.png: the title screen in a headless Chromium window
of 1200 x 800, the pointer over the well.

    take_picture.py WEB_BUILD_DIR OUT.png"""

import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from browser import Browser, Site  # noqa: E402

site = Site(sys.argv[1])
browser = Browser(1200, 800)
try:
    browser.open(site.url("?seed=1"))
    browser.started()
    browser.mouse("mouseMoved", 700, 420)
    time.sleep(1)
    browser.screenshot(sys.argv[2])
finally:
    browser.close()
    site.close()
