#!/usr/bin/env python3
"""Asks a window whether its program answers, as a window manager does.

    window_ping.py WINDOW_ID SECONDS

Sends the window _NET_WM_PING every 20 ms for SECONDS and waits for each answer
(the program sends the message back to the root window). Prints the longest wait
in milliseconds as "longest: N", and "unanswered: N" for pings still without an
answer a second after the last one. Uses Xlib through ctypes: nothing to install.
"""
import ctypes
import ctypes.util
import select
import sys
import time

xlib = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")


class ClientMessage(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                ("format", ctypes.c_int), ("l", ctypes.c_long * 5)]


class Event(ctypes.Union):
    _fields_ = [("type", ctypes.c_int), ("client", ClientMessage), ("pad", ctypes.c_long * 24)]


CLIENT_MESSAGE = 33
STRUCTURE_NOTIFY = 1 << 17
SUBSTRUCTURE_NOTIFY = 1 << 19
NO_EVENT_MASK = 0

xlib.XOpenDisplay.restype = ctypes.c_void_p
xlib.XOpenDisplay.argtypes = [ctypes.c_char_p]
xlib.XDefaultRootWindow.restype = ctypes.c_ulong
xlib.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
xlib.XInternAtom.restype = ctypes.c_ulong
xlib.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
xlib.XSelectInput.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_long]
xlib.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.POINTER(Event)]
xlib.XFlush.argtypes = [ctypes.c_void_p]
xlib.XPending.argtypes = [ctypes.c_void_p]
xlib.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.POINTER(Event)]
xlib.XConnectionNumber.argtypes = [ctypes.c_void_p]


def main():
    window = int(sys.argv[1], 0)
    seconds = float(sys.argv[2])
    display = xlib.XOpenDisplay(None)
    if not display:
        sys.exit("no display")
    root = xlib.XDefaultRootWindow(display)
    protocols = xlib.XInternAtom(display, b"WM_PROTOCOLS", 0)
    ping = xlib.XInternAtom(display, b"_NET_WM_PING", 0)
    # Qt sends its answer for the root's structure listeners, other programs for
    # its substructure listeners: both are heard.
    xlib.XSelectInput(display, root, STRUCTURE_NOTIFY | SUBSTRUCTURE_NOTIFY)
    fd = xlib.XConnectionNumber(display)

    sent = {}  # stamp -> when sent
    longest = 0.0
    stamp = 0
    end = time.monotonic() + seconds
    next_ping = time.monotonic()
    while True:
        now = time.monotonic()
        if now >= end + 1.0:
            break
        if now < end and now >= next_ping:
            stamp += 1
            event = Event()
            event.client.type = CLIENT_MESSAGE
            event.client.window = window
            event.client.message_type = protocols
            event.client.format = 32
            event.client.l[0] = ping
            event.client.l[1] = stamp
            event.client.l[2] = window
            xlib.XSendEvent(display, window, 0, NO_EVENT_MASK, ctypes.byref(event))
            xlib.XFlush(display)
            sent[stamp] = now
            next_ping = now + 0.02
        # Pings still out count for as long as they have waited.
        for when in sent.values():
            longest = max(longest, now - when)
        select.select([fd], [], [], 0.005)
        while xlib.XPending(display):
            event = Event()
            xlib.XNextEvent(display, ctypes.byref(event))
            if event.type == CLIENT_MESSAGE and event.client.l[0] == ping:
                when = sent.pop(event.client.l[1], None)
                if when is not None:
                    longest = max(longest, time.monotonic() - when)
    print(f"longest: {round(longest * 1000)}")
    print(f"unanswered: {len(sent)}")


if __name__ == "__main__":
    main()
