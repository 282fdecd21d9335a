#!/usr/bin/env python3
"""Fails when a test registered in a build folder has no TIMEOUT of its own.

    check_test_timeouts.py CTEST BUILD_DIR

Reads what `ctest --show-only=json-v1` says of every test (the discovered
GoogleTest cases included) and names each one without a positive TIMEOUT
property: such a test could hang the whole run.
"""

import json
import subprocess
import sys


def timeout_of(test):
    for prop in test.get("properties", []):
        if prop.get("name") == "TIMEOUT":
            return prop.get("value")
    return None


def main(argv):
    if len(argv) != 3:
        print("usage: check_test_timeouts.py CTEST BUILD_DIR", file=sys.stderr)
        return 2
    ctest, build_dir = argv[1], argv[2]
    listing = subprocess.run([ctest, "--test-dir", build_dir, "--show-only=json-v1"],
                             capture_output=True, text=True)
    if listing.returncode != 0:
        print(f"{ctest} --show-only=json-v1 failed:\n{listing.stderr}", file=sys.stderr)
        return 1
    tests = json.loads(listing.stdout).get("tests", [])
    if not tests:
        print(f"no tests registered in {build_dir}", file=sys.stderr)
        return 1
    unbounded = []
    for test in tests:
        value = timeout_of(test)
        if not isinstance(value, (int, float)) or value <= 0:
            unbounded.append(test["name"])
    for name in unbounded:
        print(f"no TIMEOUT: {name}")
    print(f"{len(tests) - len(unbounded)} of {len(tests)} tests have a TIMEOUT")
    return 1 if unbounded else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
