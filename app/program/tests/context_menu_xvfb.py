#!/usr/bin/env python3
"""A right click as real X input (xdotool) on qxpro40 under Xvfb, with a
database file open in Browse mode and no field entered: the context menu
opens, and Escape closes it without running a command. Choosing its items
(disabled while no field is entered) and the text submenus' return to the
bar are checked by the document window's unit tests with a field entered.

usage: context_menu_xvfb.py BIN_DIR MAKE_DATABASES

Exits 77 (skipped) when Xvfb, xdotool or the back end are missing.
"""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "..", "..", "platform", "display", "sdl", "tests"))
import program_keys_xvfb as keys_check  # noqa: E402
from program_xvfb import XSession  # noqa: E402
from xvfb_test import SKIP, check, lacking, wait_for, x  # noqa: E402

TOOLS = ["Xvfb", "xdotool", "xwininfo"]
TITLE = "Quindoral Pro"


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
    with XSession("qxcontext-") as session:
        work = session.work
        log = os.path.join(work, "context.log")
        session.program = keys_check.start_with_file(bin_dir, make_databases, work, log)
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
        x("xdotool", "key", "Escape")
        closed = wait_for(lambda: seen(log, "event DoMenuCommand"), 2)
        check(not closed, f"Escape closes the menu and runs nothing: {seen(log, 'event')[-3:]}")
        # The window still takes keys: File > Open's accelerator reaches it.
        x("xdotool", "key", "--window", window, "ctrl+o")
        check(bool(wait_for(lambda: [l for l in lines(log) if l.startswith("command 0x0202")],
                            10)), "the window takes keys again after the menu")
        x("xdotool", "key", "--window", window, "Escape")
    return session.code


if __name__ == "__main__":
    sys.exit(main())
