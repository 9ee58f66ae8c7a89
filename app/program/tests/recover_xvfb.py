#!/usr/bin/env python3
"""File > Recover of a damaged 50 MB database file in qxpro40 on an Xvfb
screen through the SDL back end, driven by real X input (xdotool): the
progress dialog comes up while the file is rebuilt, the X server's own
framebuffer (xwd, read by ImageMagick) shows its bar and its counter, and a
real Escape cancels the rebuild: the new file is deleted, and the X
server's cursor (XFixes) is again the arrow it showed before Recover while
it was another during the rebuild. Ctrl+Q then ends the program with 0.

usage: recover_xvfb.py BIN_DIR MAKE_DATABASES
Exits 77 (skipped) when Xvfb, the X tools or the back end are missing.
"""
import ctypes
import ctypes.util
import os
import re
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "..", "platform", "display", "sdl", "tests"))
from xvfb_test import SKIP, check, lacking, x  # noqa: E402
from program_xvfb import (TITLE, XSession, cancel_open_dialog, log_lines, wait_for,  # noqa: E402
                          window)

TOOLS = ["Xvfb", "xdotool", "xwd", "xwininfo", "convert"]
# About 1.3 KB a record in the file: about 50 MB.
RECORDS = 40000
DAMAGED = "DAMAGED.QZ3"
# The bar's chunks are drawn in the highlight colour.
HIGHLIGHT = "#000080"
PROGRESS_LINE = re.compile(r'^progress "Recover" bar (\d+) (\d+) (\d+) (\d+) '
                           r'counter (\d+) (\d+) (\d+) (\d+)$')


class CursorImage(ctypes.Structure):
    _fields_ = [("x", ctypes.c_short), ("y", ctypes.c_short),
                ("width", ctypes.c_ushort), ("height", ctypes.c_ushort),
                ("xhot", ctypes.c_ushort), ("yhot", ctypes.c_ushort),
                ("cursor_serial", ctypes.c_ulong), ("pixels", ctypes.POINTER(ctypes.c_ulong)),
                ("atom", ctypes.c_ulong), ("name", ctypes.c_char_p)]


def x_cursor():
    """The cursor the X server shows now: its size, hot spot and pixels."""
    x11 = ctypes.CDLL(ctypes.util.find_library("X11"))
    xfixes = ctypes.CDLL(ctypes.util.find_library("Xfixes"))
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
    x11.XFree.argtypes = [ctypes.c_void_p]
    xfixes.XFixesGetCursorImage.restype = ctypes.POINTER(CursorImage)
    xfixes.XFixesGetCursorImage.argtypes = [ctypes.c_void_p]
    display = x11.XOpenDisplay(None)
    try:
        image = xfixes.XFixesGetCursorImage(display)
        if not image:
            return None
        c = image.contents
        shape = (c.width, c.height, c.xhot, c.yhot,
                 tuple(c.pixels[i] & 0xFFFFFFFF for i in range(c.width * c.height)))
        x11.XFree(image)
        return shape
    finally:
        x11.XCloseDisplay(display)


def colours(image, left, top, width, height):
    """The colours of a part of an image, as #RRGGBB texts."""
    out = x("convert", image, "-crop", f"{width}x{height}+{left}+{top}", "+repage",
            "-depth", "8", "-format", "%c", "histogram:info:-").decode()
    return set(re.findall(r"#[0-9A-F]{6}", out))


def screenshot(work):
    """The X server's whole screen, as a PNG."""
    shot = os.path.join(work, "shot.png")
    with open(os.path.join(work, "shot.xwd"), "wb") as f:
        f.write(x("xwd", "-root", "-silent"))
    x("convert", "xwd:" + os.path.join(work, "shot.xwd"), shot)
    return shot


def files_beside(root):
    return sorted(name for name in os.listdir(root) if os.path.isfile(os.path.join(root, name)))


def main():
    bin_dir, make_databases = sys.argv[1], sys.argv[2]
    if lacking(bin_dir, TOOLS, ["X11", "Xfixes"]):
        return SKIP
    with XSession("qxrecover-") as session:
        work = session.work
        root = os.path.join(work, "c")
        os.makedirs(os.path.join(root, "WINDOWS", "Orlesk"))
        made = subprocess.run([make_databases, "--records", str(RECORDS), "C:\\" + DAMAGED],
                              env=dict(os.environ, QX_C_ROOT=root), capture_output=True,
                              timeout=1200)
        check(made.returncode == 0, f"the file is made: {made.stderr[-200:]!r}")
        damaged = os.path.join(root, DAMAGED)
        size = os.path.getsize(damaged)
        # Damage: a stretch of the middle overwritten.
        with open(damaged, "r+b") as f:
            f.seek(size // 2)
            f.write(bytes(range(256)) * 64)
        check(size > 45_000_000, f"the damaged file has {size} bytes")
        before = files_beside(root)

        _, log, capture = session.start(bin_dir, work, "recover")
        check(bool(wait_for(lambda: subprocess.run(["xwininfo", "-name", TITLE],
                                                   capture_output=True).returncode == 0)),
              "the program's window is mapped")
        cancel_open_dialog(capture)
        window_id, ox, oy = window()
        x("xdotool", "mousemove", str(ox + 400), str(oy + 300))
        x("xdotool", "windowfocus", "--sync", window_id)
        arrow = wait_for(x_cursor)
        check(arrow is not None, "XFixes reads the X server's cursor")

        # File > Recover by its access keys; the damaged file named in the
        # Open dialog, the proposed name taken in the Save dialog.
        x("xdotool", "key", "--window", window_id, "alt+f", "v")
        check(bool(wait_for(lambda: "command 0x020E" in log_lines(log))),
              "File > Recover is chosen")
        x("xdotool", "sleep", "1", "type", "--delay", "40", "C:\\" + DAMAGED)
        x("xdotool", "key", "Return")
        x("xdotool", "sleep", "1", "key", "Return")

        def shown():
            for line in reversed(log_lines(log)):
                m = PROGRESS_LINE.match(line)
                if m and int(m.group(7)) > 0:
                    return [int(v) for v in m.groups()]
            return None
        places = wait_for(shown, 300)
        check(places is not None, "the progress dialog shows its bar and counter")
        if places:
            made_now = files_beside(root)
            check(len(made_now) > len(before), f"the new file is being written: {made_now}")
            busy = x_cursor()
            check(busy != arrow, "the cursor is not the arrow during the rebuild")
            bar, counter = places[:4], places[4:]

            # The update the log told is painted at the next poll and shown
            # on the desktop at the next frame after it.
            def seen():
                shot = screenshot(work)
                return (colours(shot, ox + bar[0], oy + bar[1], bar[2], bar[3]),
                        colours(shot, ox + counter[0], oy + counter[1], counter[2], counter[3]))

            def drawn(parts):
                return HIGHLIGHT in parts[0] and len(parts[0]) > 1 and len(parts[1]) > 1
            bar_colours, counter_colours = wait_for(lambda: (lambda p: p if drawn(p) else None)(
                seen()), 20) or seen()
            check(HIGHLIGHT in bar_colours and len(bar_colours) > 1,
                  f"the X screen shows the bar, partly filled: {sorted(bar_colours)}")
            check(len(counter_colours) > 1,
                  f"the X screen shows the counter's digits: {sorted(counter_colours)}")
            x("xdotool", "key", "--window", window_id, "Escape")
            check(bool(wait_for(lambda: files_beside(root) == before, 120)),
                  f"Escape cancels Recover and the new file goes: {files_beside(root)}")
            check(bool(wait_for(lambda: x_cursor() == arrow, 60)),
                  "the cursor is the arrow again")
        x("xdotool", "key", "--window", window_id, "Escape")
        session.quit(window=window_id)
    return session.code


if __name__ == "__main__":
    sys.exit(main())
