#!/usr/bin/env python3
"""The Browse and Find record commands as real X keys (xdotool) on qxpro40
under Xvfb with the SDL back end, on a file of 20 records named on the
command line. After each key the window's --log says what it shows
("view:" lines: the mode and the book's position and total, which is the
found set's count):

  Ctrl+N          a new record, last:                  record 21 of 21
  Ctrl+D          its duplicate, last:                 record 22 of 22
  Ctrl+E, Return  the question answered Delete:        record 21 of 21
  Shift+Ctrl+E    deleted without a question:          record 20 of 20
  Ctrl+J          Find All with every record found: nothing changes
  Ctrl+F          Find mode with one empty request:    mode 1, 1 of 1
  keypad Enter    the empty request is refused by the alert "There are no
                  valid criteria in this request. ..."; Return (Modify
                  Find) keeps Find mode

At the end the X framebuffer equals the program's own capture (kept as
record_commands.png in the output folder) and Ctrl+Q ends the run with 0.

usage: record_commands_xvfb.py BIN_DIR OUT_DIR
Exits 77 (skipped) when Xvfb, the X tools or the back end are missing.
"""
import os
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "..", "..", "platform", "display", "sdl", "tests"))
import program_xvfb as run  # noqa: E402
from status_area_xvfb import TOOLS, last_view, shows  # noqa: E402
from xvfb_test import SKIP, check, framebuffer_matches, lacking, x  # noqa: E402

FILE = "C:\\RECORDS.QZ3"
STEPS = [  # the keys, then what the window shows after them
    (["ctrl+n"], dict(mode=0, record=21, total=21)),
    (["ctrl+d"], dict(mode=0, record=22, total=22)),
    (["ctrl+e", "Return"], dict(mode=0, record=21, total=21)),
    (["shift+ctrl+e"], dict(mode=0, record=20, total=20)),
]


def main():
    bin_dir, out_dir = sys.argv[1], sys.argv[2]
    if lacking(bin_dir, TOOLS):
        return SKIP
    with run.XSession("qxrecords-") as session:
        work = session.work
        c_root = os.path.join(work, "c")
        os.makedirs(os.path.join(c_root, "WINDOWS", "Orlesk"), exist_ok=True)
        subprocess.run([os.path.join(bin_dir, "qxt_make_databases"), "--records", "20", FILE],
                       env=dict(os.environ, QX_C_ROOT=c_root), check=True, timeout=120)
        _, log, capture = session.start(bin_dir, work, "records", sample_made=False,
                                        arguments=[FILE])
        check(bool(shows(log, mode=0, record=1, total=20)),
              f"the file opens on record 1 of 20: {last_view(log)}")
        _, ox, oy = run.window()
        x("xdotool", "mousemove", str(ox + 400), str(oy + 300))
        for keys, want in STEPS:
            for key in keys:
                x("xdotool", "key", key)
                time.sleep(0.3)
            check(bool(shows(log, **want)), f"{' '.join(keys)} shows {want}: {last_view(log)}")
        x("xdotool", "key", "ctrl+j")
        time.sleep(1.0)
        check(last_view(log)["total"] == 20 and last_view(log)["mode"] == 0,
              f"Find All keeps the 20: {last_view(log)}")
        x("xdotool", "key", "ctrl+f")
        check(bool(shows(log, mode=1, record=1, total=1)), f"Find mode: {last_view(log)}")
        run.settled(capture)
        shown = os.path.getmtime(capture)
        x("xdotool", "key", "KP_Enter")
        check(bool(run.wait_for(lambda: "event BrowseKey 0x0003 0x0000 0" in run.log_lines(log)
                                and os.path.getmtime(capture) > shown)),
              "the keypad Enter reaches the window as Enter and the alert shows")
        run.settled(capture)
        x("xdotool", "key", "Return")
        time.sleep(0.5)
        check(bool(shows(log, mode=1)), f"Modify Find keeps Find mode: {last_view(log)}")
        run.settled(capture)
        check(bool(run.wait_for(lambda: framebuffer_matches(
                  work, capture, 1, os.path.join(out_dir, "record_commands.png"), run.SCREEN,
                  run.TITLE))),
              "the X framebuffer is the program's capture")
        session.quit("Ctrl+Q ends the run")
    return session.code


if __name__ == "__main__":
    sys.exit(main())
