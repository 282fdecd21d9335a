#!/usr/bin/env python3
"""Starts the game and times it to its first title frame: one pixel of the
title screen's last button, read off the X server in a tight loop with
XGetImage (some 50 us a look, against ImageMagick's 40 ms). Then prints the
peak resident size (VmHWM) a second later and which OpenGL libraries are
mapped, and ends the game with SIGTERM.
Usage: first_frame.py X Y GAME [ENV=VALUE...] -- X Y is where the window's
top left sits on the screen (centred, no window manager)."""
import ctypes
import ctypes.util
import os
import re
import signal
import subprocess
import sys
import time

BUTTON = (546, 365)  # on the last button's face
GREY = 0xAAAAAA


def main():
    left, top, game = int(sys.argv[1]), int(sys.argv[2]), sys.argv[3]
    env = dict(os.environ)
    for assignment in sys.argv[4:]:
        name, value = assignment.split("=", 1)
        env[name] = value
    x = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
    x.XOpenDisplay.restype = ctypes.c_void_p
    x.XDefaultRootWindow.restype = ctypes.c_ulong
    x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
    x.XGetImage.restype = ctypes.c_void_p
    x.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                            ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
    x.XGetPixel.restype = ctypes.c_ulong
    x.XGetPixel.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int]
    x.XFree.argtypes = [ctypes.c_void_p]
    display = x.XOpenDisplay(None)
    root = x.XDefaultRootWindow(display)
    start = time.monotonic()
    game_process = subprocess.Popen([game], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    frame_ms = None
    while time.monotonic() - start < 10:
        image = x.XGetImage(display, root, left + BUTTON[0], top + BUTTON[1], 1, 1, 0xFFFFFFFF, 2)  # ZPixmap
        pixel = x.XGetPixel(image, 0, 0) & 0xFFFFFF
        # XImage's own destroy function sits in the structure; XFree of the data and the image does the same.
        data = ctypes.cast(image + 16, ctypes.POINTER(ctypes.c_void_p))[0]
        x.XFree(data)
        x.XFree(image)
        if pixel == GREY:
            frame_ms = (time.monotonic() - start) * 1000
            break
    time.sleep(1)
    status = open("/proc/%d/status" % game_process.pid).read()
    peak_kb = int(re.search(r"VmHWM:\s+(\d+)", status).group(1))
    maps = open("/proc/%d/maps" % game_process.pid).read()
    gl = sorted({m for m in re.findall(r"[^/\s]*(?:libGL|libGLX|libEGL|libgallium|_dri\.so|libLLVM)[^/\s]*$", maps, re.M)})
    game_process.send_signal(signal.SIGTERM)
    game_process.wait(10)
    print("first_frame_ms %s" % ("%.1f" % frame_ms if frame_ms is not None else "never"))
    print("peak_rss_mb %.1f" % (peak_kb / 1024))
    print("opengl %s" % (" ".join(gl) if gl else "none"))
    return 0


if __name__ == "__main__":
    sys.exit(main())
