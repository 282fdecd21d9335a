#!/usr/bin/env python3
"""Moves the X pointer COUNT times inside a rectangle as fast as the server
takes it (XTest, through ctypes: no module to install), for the tests that
flood a program with input.

    flood_pointer.py LEFT TOP WIDTH HEIGHT COUNT [PAUSE_EVERY PAUSE_S]
"""
import ctypes
import sys
import time

left, top, width, height, count = (int(a) for a in sys.argv[1:6])
pause_every = int(sys.argv[6]) if len(sys.argv) > 6 else 0
pause_s = float(sys.argv[7]) if len(sys.argv) > 7 else 0.0
x11 = ctypes.CDLL("libX11.so.6")
xtst = ctypes.CDLL("libXtst.so.6")
x11.XOpenDisplay.restype = ctypes.c_void_p
x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
x11.XFlush.argtypes = [ctypes.c_void_p]
x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
xtst.XTestFakeMotionEvent.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int, ctypes.c_int, ctypes.c_ulong]
display = x11.XOpenDisplay(None)
if not display:
    sys.exit("flood_pointer: cannot open the display")
for i in range(count):
    # A walk over the rectangle that never stands still: every move is new.
    x = left + (i * 7) % width
    y = top + (i * 13 // width + i) % height
    xtst.XTestFakeMotionEvent(display, -1, x, y, 0)
    if i % 256 == 255:
        x11.XSync(display, 0)
    if pause_every and i % pause_every == pause_every - 1:
        # A breath in the flood, at the pace the caller asked for: the
        # flood's shape in time is what it tests.
        x11.XSync(display, 0)
        time.sleep(pause_s)
x11.XSync(display, 0)
