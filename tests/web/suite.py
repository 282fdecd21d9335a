"""Runs one group of a browser test script: skipped (77) where there is no
web build, no websocket module or no Chromium, else 0 or 1 as it went."""

import os
import shutil
import unittest


def run_suite(build, case, missing, needs="veklija.wasm"):
    if not os.path.exists(os.path.join(build, needs)):
        print(f"skipped: no web build in {build} (scripts/build-web.sh makes it)")
        return 77
    if missing is not None:
        print(f"skipped: {missing}")
        return 77
    if shutil.which("chromium") is None:
        print("skipped: chromium is not installed")
        return 77
    suite = unittest.defaultTestLoader.loadTestsFromTestCase(case)
    result = unittest.TextTestRunner(verbosity=2).run(suite)
    return 0 if result.wasSuccessful() else 1
