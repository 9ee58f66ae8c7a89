#!/usr/bin/env python3
"""A right click as real X input (xdotool) on qxpro40 under Xvfb, with a
database file open in Browse mode: the context menu opens; "12" chosen in
its Size submenu by the keyboard runs the Size menu's item 5 (the program
logs DoMenuCommand 0x0D05); afterwards the bar's Format menu opens its
Size submenu again (the same choice made through the bar is logged as
command 0x0D05).

usage: context_menu_xvfb.py BIN_DIR MAKE_DATABASES

Exits 77 (skipped) when Xvfb, xdotool or the back end are missing.
"""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "..", "..", "platform", "display", "sdl", "tests"))
import program_keys_xvfb as keys_check  # noqa: E402
from xvfb_test import SKIP, begin, check, finish, lacking, wait_for, x  # noqa: E402

TOOLS = ["Xvfb", "xdotool", "xwininfo"]
TITLE = "Quindoral Pro"
SIZE_12 = "0x0D05"
# From the bottom (Cut, Copy and Paste may be disabled and passed over):
# Text Color, Style, Size; into the submenu, then 6, 8, 9, 10, 12.
TO_SIZE_12 = ["Up"] * 3 + ["Right"] + ["Down"] * 4 + ["Return"]


def lines(log):
    try:
        with open(log, encoding="utf-8", errors="replace") as f:
            return f.read().splitlines()
    except FileNotFoundError:
        return []


def seen(log, start):
    return [l for l in lines(log) if l.startswith(start)]


def main():
    bin_dir, make_databases = sys.argv[1], sys.argv[2]
    if lacking(bin_dir, TOOLS):
        return SKIP
    server, _, work = begin("qxcontext-")
    program = None
    try:
        log = os.path.join(work, "context.log")
        program = keys_check.start_with_file(bin_dir, make_databases, work, log)
        window = x("xdotool", "search", "--sync", "--name", TITLE,
                   timeout=60).decode().split()[0]
        x("xdotool", "windowfocus", "--sync", window)
        geometry = x("xdotool", "getwindowgeometry", "--shell", window).decode()
        size = dict(l.split("=") for l in geometry.split() if "=" in l)
        x("xdotool", "mousemove", "--window", window, str(int(size["WIDTH"]) // 2),
          str(int(size["HEIGHT"]) // 2))
        x("xdotool", "click", "--window", window, "3")
        check(bool(wait_for(lambda: seen(log, "event BrowseContextMenu"), 10)),
              "a right click opens the context menu")
        for key in TO_SIZE_12:
            x("xdotool", "key", key)
        chosen = wait_for(lambda: [l for l in seen(log, "event DoMenuCommand")
                                   if int(l.split()[2], 16) == int(SIZE_12, 16)], 10)
        check(bool(chosen), f"12 in the context menu's Size submenu: {seen(log, 'event')[-3:]}")
        before = len(seen(log, "command " + SIZE_12))
        # The bar's Format menu: Alt+T opens it on Font; Size, then into
        # the submenu as before.
        x("xdotool", "key", "alt+t")
        for key in ["Down"] + TO_SIZE_12[3:]:
            x("xdotool", "key", key)
        again = wait_for(lambda: len(seen(log, "command " + SIZE_12)) > before, 10)
        check(bool(again), "the bar's Format menu opens its Size submenu again")
    finally:
        code = finish(server, work, program)
    return code


if __name__ == "__main__":
    sys.exit(main())
