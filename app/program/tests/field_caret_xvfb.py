#!/usr/bin/env python3
"""The caret of the field being edited as real X input (xdotool) on qxpro40
under Xvfb with the SDL back end, on the sample a first run makes: a click
enters Amount, the caret blinks for a while, Tab goes on to Notes and,
after more blinks, Tab again to the container Photo. Beside the fields,
between their right edge and the content's right edge, the window is
exactly as it was before the click: the caret was drawn there, as far
right of the field as the status area is wide, by the blink and by the
leaving of a field that Tab and the menu commands do with the record area
current, and stayed.

usage: field_caret_xvfb.py BIN_DIR OUT_DIR
Exits 77 (skipped) when Xvfb, the X tools or the back end are missing.
"""
import os
import shutil
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "..", "..", "platform", "display", "sdl", "tests"))
import program_xvfb as run  # noqa: E402
from status_area_xvfb import TOOLS, Pointer, shows  # noqa: E402
from xvfb_test import SKIP, begin, check, finish, lacking, x  # noqa: E402

AMOUNT = (300, 195)
# Right of the sample's fields (they end at x = 447) to the content's right
# edge, over the rows of Company to Notes.
BESIDE = "290x110+455+115"
BLINKS = 1.6  # seconds: three caret times


def band(capture, work, name):
    out = os.path.join(work, name + ".png")
    x("convert", capture, "-crop", BESIDE, "+repage", out)
    return out


def main():
    bin_dir, out_dir = sys.argv[1], sys.argv[2]
    if lacking(bin_dir, TOOLS):
        return SKIP
    server, _, work = begin("qxcaret-")
    program = None
    try:
        first = os.path.join(work, "first-run")
        program, log, capture = run.start(bin_dir, first, "caret", sample_made=False)
        check(bool(shows(log, mode=0, record=1, total=25)), "the sample shows record 1 of 25")
        run.settled(capture)
        before = band(capture, work, "before")
        pointer = Pointer(run.window()[1:])
        pointer.click(AMOUNT)
        time.sleep(BLINKS)
        x("xdotool", "key", "Tab")
        time.sleep(BLINKS)
        x("xdotool", "key", "Tab")
        time.sleep(0.5)
        run.settled(capture)
        after = band(capture, work, "after")
        result = subprocess.run(["compare", "-metric", "AE", before, after, "null:"],
                                capture_output=True)
        differing = result.stderr.decode().split()[0] if result.stderr else "?"
        if differing != "0":
            shutil.copyfile(capture, os.path.join(out_dir, "field_caret.png"))
        check(differing == "0",
              f"nothing is left beside the fields after blinking and Tab: {differing} pixels")
        x("xdotool", "key", "ctrl+q")
        program.wait(timeout=run.PATIENCE)
        check(program.returncode == 0, f"Ctrl+Q ends the run with 0, not {program.returncode}")
    finally:
        code = finish(server, work, program)
    return code


if __name__ == "__main__":
    sys.exit(main())
