#!/usr/bin/env python3
"""Exits 0 when the window shows a picture (one of three pixels around its
centre is not black: every screen of the game has colour there, and the
pointer, whose black tip starts at the centre, covers one at most), 1 when
it does not yet or cannot be read. A wait polls it after the window maps, before the
first key: the window's first frame is the program up and drawing.

    window_drawn.py WINDOW
"""
import ctypes
import ctypes.util
import sys


def pixels_near_centre(window):
    x = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
    x.XOpenDisplay.restype = ctypes.c_void_p
    x.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x.XGetImage.restype = ctypes.c_void_p
    x.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                            ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
    x.XGetPixel.restype = ctypes.c_ulong
    x.XGetPixel.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int]
    x.XDestroyImage.argtypes = [ctypes.c_void_p]
    x.XCloseDisplay.argtypes = [ctypes.c_void_p]
    handler = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)(lambda d, e: 0)
    x.XSetErrorHandler(handler)  # a window not viewable yet is "not drawn", not a crash

    class Attributes(ctypes.Structure):
        _fields_ = [("x", ctypes.c_int), ("y", ctypes.c_int), ("width", ctypes.c_int), ("height", ctypes.c_int),
                    ("pad", ctypes.c_char * 256)]

    display = x.XOpenDisplay(None)
    if not display:
        return None
    try:
        a = Attributes()
        if not x.XGetWindowAttributes(ctypes.c_void_p(display), ctypes.c_ulong(window), ctypes.byref(a)):
            return None
        values = []
        for px, py in ((a.width // 2, a.height // 2), (a.width // 4, a.height // 2), (a.width // 2, a.height // 4)):
            image = x.XGetImage(display, window, px, py, 1, 1, 0xFFFFFFFF, 2)
            if not image:
                return None
            values.append(x.XGetPixel(image, 0, 0) & 0xFFFFFF)
            x.XDestroyImage(image)
        return values
    finally:
        x.XCloseDisplay(display)


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    pixels = pixels_near_centre(int(sys.argv[1], 0))
    sys.exit(0 if pixels and any(pixels) else 1)
