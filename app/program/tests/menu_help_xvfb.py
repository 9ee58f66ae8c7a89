#!/usr/bin/env python3
"""Help from the menus and help mode as real X input (xdotool) on qxpro40
under Xvfb with the SDL back end, a database file open. The run log names
each help request ("help HELP_CONTEXT 0x0202"), the status bar's text as
the bar answers it back ("status bar: ...") and help mode ("help mode on"):

  - Alt+F opens the File menu, Down highlights Open and F1 asks Open's
    topic: the menu closes (the screen under it is the one before it
    opened) and the one request is HELP_CONTEXT 0x0202;
  - highlighting Print (six rows below Open, past the separators) shows
    its status-bar text with the file's name, and the X screen shows it
    (the framebuffer is the program's capture, and the bar's band differs
    from Open's text);
  - with the file closed, Shift+F1 enters help mode and a click on the
    empty MDI client leaves it, asking nothing.

usage: menu_help_xvfb.py BIN_DIR MAKE_DATABASES OUT_DIR
Exits 77 (skipped) when Xvfb, the X tools or the back end are missing.
"""
import os
import shutil
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "..", "platform", "display", "sdl", "tests"))
sys.path.insert(0, HERE)
from program_keys_xvfb import focused_window, start_with_file  # noqa: E402
from program_xvfb import XSession  # noqa: E402
from xvfb_test import (SKIP, at_rest, check, framebuffer_matches, lacking,  # noqa: E402
                       window_origin, x)

TOOLS = ["Xvfb", "xdotool", "xwd", "xwininfo", "convert", "compare"]
SCREEN = (800, 600)
TITLE = "Quindoral Pro"
OPEN_TEXT = "Opens an existing database file"
PRINT_TEXT = "Prints records, scripts or field definitions of KEYS.QZ3"
# Screen bands (left, top, right, bottom): under the File menu's pop-up,
# and the status bar at the window's foot.
UNDER_MENU = (0, 44, 240, 300)
STATUS_BAR = (0, 578, 800, 600)
# A point of the MDI client once no document window is open.
CLIENT = (400, 300)
# Each wait ends as soon as its line is seen; a line that cannot come
# fails within this many seconds.
QUICK = 10.0
OUT_DIR = [""]


def until(predicate, seconds=QUICK):
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        value = predicate()
        if value:
            return value
        time.sleep(0.05)
    return predicate()


def log_lines(log):
    try:
        with open(log, encoding="utf-8", errors="replace") as f:
            return f.read().splitlines()
    except FileNotFoundError:
        return []


def prefixed(log, prefix, since=0):
    return [line for line in log_lines(log)[since:] if line.startswith(prefix)]


def still(capture, quiet=0.6):
    """The program's capture has come to rest (see at_rest)."""
    return until(at_rest(capture, quiet))


def screen(work, name, kept=None):
    """The X screen cut to the program's window, as NAME.png in work (and
    as the file `kept` when given)."""
    ox, oy = window_origin(TITLE)
    root, path = os.path.join(work, "root.xwd"), os.path.join(work, name + ".png")
    with open(root, "wb") as f:
        f.write(x("xwd", "-root", "-silent"))
    x("convert", "xwd:" + root, "-crop", f"{SCREEN[0]}x{SCREEN[1]}+{ox}+{oy}", "+repage", path)
    if kept:
        shutil.copyfile(path, kept)
    return path


def kept_screen(work, name):
    """screen(), kept as menu_help_NAME.png in the output folder."""
    return screen(work, name, os.path.join(OUT_DIR[0], "menu_help_" + name + ".png"))


def band(path, box):
    left, top, right, bottom = box
    return x("convert", path, "-crop", f"{right - left}x{bottom - top}+{left}+{top}", "+repage",
             "-depth", "8", "rgb:-")


def main():
    bin_dir, make_databases, out_dir = sys.argv[1], sys.argv[2], sys.argv[3]
    OUT_DIR[0] = out_dir
    os.makedirs(out_dir, exist_ok=True)
    if lacking(bin_dir, TOOLS):
        return SKIP
    with XSession("qxmenuhelp-") as session:
        work = session.work
        log, capture = os.path.join(work, "help.log"), os.path.join(work, "help.png")
        session.keep(log, os.path.join(out_dir, "menu_help.log"))
        session.program = start_with_file(bin_dir, make_databases, work, log,
                                          ["--capture", capture])
        window = focused_window()
        still(capture)
        before = kept_screen(work, "before")

        def key(*keys):
            x("xdotool", "key", "--window", window, *keys)

        mark = len(log_lines(log))
        key("alt+f")
        key("Down")
        check(bool(until(lambda: f"status bar: {OPEN_TEXT}" in prefixed(log, "status bar:", mark))),
              f"Open highlighted shows its text: {prefixed(log, 'status bar:', mark)}")
        opened = until(lambda: (lambda shot: shot if band(shot, UNDER_MENU) != band(
            before, UNDER_MENU) else None)(kept_screen(work, "menu")))
        check(bool(opened), "the File menu is shown")
        key("F1")
        check(bool(until(lambda: prefixed(log, "help ", mark))), "F1 asks for help")
        time.sleep(0.3)
        check(prefixed(log, "help ", mark) == ["help HELP_CONTEXT 0x0202"],
              f"F1 on Open asks its topic once: {prefixed(log, 'help ', mark)}")
        check(bool(until(lambda: band(kept_screen(work, "closed"), UNDER_MENU) == band(
            before, UNDER_MENU))), "F1 closes the menu")

        # Alt+F highlights New; Print lies past Open, Close, Define, Access
        # Privileges, Sharing and Print Setup, the separators passed over.
        mark = len(log_lines(log))
        key("alt+f")
        key(*["Down"] * 7)
        check(bool(until(lambda: (prefixed(log, "status bar:", mark) or [""])[-1] ==
                         f"status bar: {PRINT_TEXT}")),
              f"Print highlighted shows its text: {prefixed(log, 'status bar:', mark)}")
        still(capture)
        check(bool(until(lambda: framebuffer_matches(
                  work, capture, 1, os.path.join(out_dir, "menu_help.png"), SCREEN, TITLE))),
              "the X framebuffer is the program's capture")
        check(band(kept_screen(work, "print"), STATUS_BAR) != band(opened, STATUS_BAR),
              "the screen's status bar shows Print's text, not Open's")
        key("Escape")
        key("Escape")
        check(not prefixed(log, "help ", mark), "Print's text asks no help")

        # The file closed: the MDI client is bare.
        key("ctrl+w")
        check(bool(until(lambda: prefixed(log, "command 0x0203", mark))), "Ctrl+W closes the file")
        still(capture)
        mark = len(log_lines(log))
        key("shift+F1")
        check(bool(until(lambda: "help mode on" in prefixed(log, "help", mark))),
              f"Shift+F1 enters help mode: {prefixed(log, 'help', mark)}")
        ox, oy = window_origin(TITLE)
        x("xdotool", "mousemove", str(ox + CLIENT[0]), str(oy + CLIENT[1]), "click", "1")
        check(bool(until(lambda: "help mode off" in prefixed(log, "help", mark))),
              f"a click on the MDI client leaves help mode: {prefixed(log, 'help', mark)}")
        check(prefixed(log, "help HELP", mark) == [],
              f"the bare client's click asks nothing: {prefixed(log, 'help HELP', mark)}")

        session.quit(window=window)
    return session.code


if __name__ == "__main__":
    sys.exit(main())
