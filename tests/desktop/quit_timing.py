#!/usr/bin/env python3
"""Closes the game's window the window manager's way and times the leaving:
prints "window MS" when the window is gone (unmapped or destroyed) and
"exit MS" when the process has ended, both from the moment the request was
sent. It sleeps in select() on the X connection and a pidfd, so it costs
nothing while it times. With --key KEY it presses that key (xdotool)
instead, as a player leaving from the game's own screen does.
Usage: quit_timing.py WINDOW_ID PID [--key KEY]"""
import ctypes
import ctypes.util
import os
import select
import subprocess
import sys
import time


class ClientMessage(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                ("format", ctypes.c_int), ("data", ctypes.c_long * 5)]


class XEvent(ctypes.Union):
    _fields_ = [("type", ctypes.c_int), ("client", ClientMessage), ("pad", ctypes.c_long * 24)]


UNMAP_NOTIFY, DESTROY_NOTIFY = 18, 17
STRUCTURE_NOTIFY_MASK = 1 << 17
ERROR_HANDLER = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)
ignore_errors = ERROR_HANDLER(lambda display, error: 0)  # the window may go while we look


def main(window, pid, key=None):
    x = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
    x.XOpenDisplay.restype = ctypes.c_void_p
    x.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x.XInternAtom.restype = ctypes.c_ulong
    x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    for name in ("XFlush", "XSync", "XPending", "XConnectionNumber", "XCloseDisplay"):
        getattr(x, name).argtypes = [ctypes.c_void_p] + ([ctypes.c_int] if name == "XSync" else [])
    x.XSelectInput.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_long]
    x.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.c_void_p]
    x.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.c_void_p]
    x.XSetErrorHandler(ignore_errors)
    display = x.XOpenDisplay(None)
    if not display:
        print("cannot open the display", file=sys.stderr)
        return 1
    try:
        process = os.pidfd_open(pid)
    except ProcessLookupError:
        print("the process %d had ended before the close" % pid, file=sys.stderr)
        return 1
    x.XSelectInput(display, window, STRUCTURE_NOTIFY_MASK)
    x.XSync(display, 0)
    event = XEvent()
    event.client.type = 33  # ClientMessage
    event.client.window = window
    event.client.message_type = x.XInternAtom(display, b"WM_PROTOCOLS", 0)
    event.client.format = 32
    event.client.data[0] = x.XInternAtom(display, b"WM_DELETE_WINDOW", 0)
    start = time.monotonic()
    if key is None:
        x.XSendEvent(display, window, 0, 0, ctypes.byref(event))
        x.XFlush(display)
    else:
        # Through XTEST to the focused window: a key sent to a window that
        # goes away may leave the key down in the server for the next one.
        subprocess.run(["xdotool", "key", key], check=False)
    window_ms = exit_ms = None
    connection = x.XConnectionNumber(display)
    # Waited for up to 30 s: a busy machine is slow, and "never" says so.
    while exit_ms is None and time.monotonic() - start < 30:
        readable, _, _ = select.select([connection, process], [], [], 30)
        if process in readable:
            exit_ms = (time.monotonic() - start) * 1000
        while x.XPending(display):
            x.XNextEvent(display, ctypes.byref(event))
            if window_ms is None and event.type in (UNMAP_NOTIFY, DESTROY_NOTIFY):
                window_ms = (time.monotonic() - start) * 1000
    x.XCloseDisplay(display)
    print("window %s" % ("%.1f" % window_ms if window_ms is not None else "never"))
    print("exit %s" % ("%.1f" % exit_ms if exit_ms is not None else "never"))
    return 0


if __name__ == "__main__":
    key = sys.argv[4] if len(sys.argv) > 4 and sys.argv[3] == "--key" else None
    sys.exit(main(int(sys.argv[1], 0), int(sys.argv[2]), key))
