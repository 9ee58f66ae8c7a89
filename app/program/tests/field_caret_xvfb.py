#!/usr/bin/env python3
"""The caret of the field being edited as real X input (xdotool) on qxpro40
under Xvfb with the SDL back end, on the sample a first run makes: a click
enters Amount, the caret blinks for a while, Tab goes on to Notes and,
after more blinks, Tab again to the container Photo. Beside the fields,
between their right edge and the content's right edge, the window is
exactly as it was before the click: the caret was drawn there, as far
right of the field as the status area is wide, by the blink and by the
leaving of a field that Tab and the menu commands do with the record area
current, and stayed. Tab then walks on round the layout's tab order (the
sample stores none: its fields top to bottom), the last field followed by
the first: the run's log names each field entered in turn, each with a
caret (an empty selection), and a screenshot of each shows its frame.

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
from xvfb_test import SKIP, check, lacking, x  # noqa: E402

AMOUNT = (300, 195)
# Right of the sample's fields (they end at x = 447) to the content's right
# edge, over the rows of Company to Notes.
BESIDE = "290x110+455+115"
BLINKS = 1.6  # seconds: three caret times
# The fields Tab enters after Photo, round to Amount again (Total, a
# calculation, takes no entry).
WALK = ["Name", "Company", "Phone", "Born", "Amount"]


def entries(log):
    """The run log's lines about the field being edited, in order."""
    return [l for l in run.log_lines(log) if l.startswith("field: ")]


def shows_framed(capture, shot, frame):
    """The program's capture, copied to shot, shows the frame (a capture
    being written is read again at the next poll)."""
    try:
        shutil.copyfile(capture, shot)
        return framed(shot, frame)
    except (OSError, subprocess.CalledProcessError):
        return False


def framed(capture, frame):
    """A dark line along most of the entered field's top edge (the editor's
    frame), the frame given in the program's screen points (the capture's)."""
    left, top, right = frame[0], frame[1], frame[2]
    for row in range(top - 2, top + 3):
        raw = x("convert", capture, "-crop", f"{right - left}x1+{left}+{row}", "+repage",
                "-colorspace", "gray", "-depth", "8", "gray:-")
        if raw and sum(1 for v in raw if v < 128) > 0.8 * len(raw):
            return True
    return False


def band(capture, work, name):
    out = os.path.join(work, name + ".png")
    x("convert", capture, "-crop", BESIDE, "+repage", out)
    return out


def main():
    bin_dir, out_dir = sys.argv[1], sys.argv[2]
    if lacking(bin_dir, TOOLS):
        return SKIP
    with run.XSession("qxcaret-") as session:
        work = session.work
        first = os.path.join(work, "first-run")
        _, log, capture = session.start(bin_dir, first, "caret", sample_made=False)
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
        # Tab walks round the tab order: each field entered with a caret.
        shots = os.path.join(out_dir, "test-output", "field_caret_xvfb")
        shutil.rmtree(shots, ignore_errors=True)
        os.makedirs(shots)
        walked = []
        for name in WALK:
            seen = len(entries(log))
            x("xdotool", "key", "Tab")
            line = run.wait_for(lambda: len(entries(log)) > seen and
                                not entries(log)[-1].startswith("field: none") and
                                entries(log)[-1])
            words = line.split() if line else ["field:", "?"]
            walked.append(words[1])
            if line:
                at = words.index("selection")
                check(words[at + 1] == words[at + 2], f"{words[1]} is entered with a caret")
                frame = [int(v) for v in words[words.index("frame") + 1:][:4]]
                shot = os.path.join(shots, f"{len(walked)}_{words[1]}.png")
                check(bool(run.wait_for(lambda: shows_framed(capture, shot, frame))),
                      f"the screenshot shows {words[1]} framed")
        check(walked == WALK, f"Tab walks the fields in their order, round: {walked}")
        session.quit("Ctrl+Q ends the run")
    return session.code


if __name__ == "__main__":
    sys.exit(main())
