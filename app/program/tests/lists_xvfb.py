#!/usr/bin/env python3
"""A dialog's list on an Xvfb screen: qxpro40 with a database file open and
driven by real X keys (xdotool). Define Fields (Shift+Ctrl+D): two fields
typed and created with Return, Amount as Text and Price as Number; its list
shows both rows, the one created last selected. The X framebuffer equals
the program's capture, and the capture equals its golden (looked at when
written), which shows the rows drawn in the list. Escape answers Done,
Ctrl+Q ends the program.

usage: lists_xvfb.py BIN_DIR MAKE_DATABASES OUT_DIR
QX_UPDATE_GOLDENS=1 writes the goldens from the captures. Exits 77
(skipped) when Xvfb, the X tools or the back end are missing.
"""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "..", "platform", "display", "sdl", "tests"))
sys.path.insert(0, HERE)
from dialog_wait_xvfb import matches_golden  # noqa: E402
from program_keys_xvfb import changed, focused_window, settled, start_with_file  # noqa: E402
from program_xvfb import XSession  # noqa: E402
from xvfb_test import SKIP, check, framebuffer_matches, lacking, wait_for, x  # noqa: E402

TOOLS = ["Xvfb", "xdotool", "xwd", "xwininfo", "convert", "compare"]
SCREEN = (800, 600)
TITLE = "Quindoral Pro"

# What is typed into Define Fields: a field's name, the key choosing its
# type (None: the Text type the dialog starts with), Return creating it.
FIELDS = [("Amount", None), ("Price", "alt+n")]


def logged(log, line):
    return os.path.exists(log) and line in open(log, errors="replace").read()


def shown(work, out_dir, capture, name):
    """The capture has settled after a change; the X framebuffer is it and
    it is its golden."""
    settled(capture)
    check(bool(wait_for(lambda: framebuffer_matches(
        work, capture, 1, os.path.join(out_dir, name + ".screen.png"), SCREEN, TITLE))),
        f"{name}: the X framebuffer is the program's capture")
    check(matches_golden(capture, "lists_" + name, out_dir), f"{name}: the capture is the golden")


def main():
    bin_dir, make_databases, out_dir = sys.argv[1], sys.argv[2], sys.argv[3]
    if lacking(bin_dir, TOOLS):
        return SKIP
    with XSession("qxlists-") as session:
        work = session.work
        log, capture = os.path.join(work, "lists.log"), os.path.join(work, "lists.png")
        session.keep(log, os.path.join(out_dir, "lists.log"))
        session.program = start_with_file(bin_dir, make_databases, work, log,
                                          ["--capture", capture])
        window = focused_window()

        def press(command, *arguments):
            """One xdotool command; then the capture changed and still."""
            settled(capture, 0.5)
            since = os.path.getmtime(capture)
            x("xdotool", command, "--window", window, *arguments)
            changed(capture, since)

        press("key", "shift+ctrl+d")
        check(bool(wait_for(lambda: logged(log, "command 0x1C01"))), "Define Fields opens")
        for name, kind in FIELDS:
            # Field Na&me's access key: the name field takes the keys.
            press("key", "alt+m")
            press("type", "--delay", "20", name)
            if kind:
                press("key", kind)
            press("key", "Return")
        shown(work, out_dir, capture, "define_fields")
        # Escape answers Done, the dialog's item 2.
        press("key", "Escape")
        session.quit(window=window)
    return session.code


if __name__ == "__main__":
    sys.exit(main())
