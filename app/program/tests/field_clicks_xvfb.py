#!/usr/bin/env python3
"""Clicks in a field of the sample as real X input (xdotool) on qxpro40 under
Xvfb, on the records a first run shows: a click enters the Company field, a
double click selects its second word, a Shift-click before the first word
selects from there to the selection's start, and Tab leaves for the next
field. Each X screenshot (xwd of the root window, cut to the program's
window) shows it: a word selected is drawn inverted (mostly dark), one not
selected mostly light; the field left looks as it did before it was
entered, pixel for pixel, and the field entered next is framed; a click
into the Amount field (a number, drawn at the right) leaves its text
where it was. The
screenshots are kept in the build folder's test-output/field_clicks_xvfb.

usage: field_clicks_xvfb.py BIN_DIR OUT_DIR

Exits 77 (skipped) when Xvfb, xdotool or the back end are missing.
"""
import os
import shutil
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "..", "..", "platform", "display", "sdl", "tests"))
import program_xvfb as program_check  # noqa: E402
from xvfb_test import SKIP, check, lacking, x  # noqa: E402

TOOLS = ["Xvfb", "xdotool", "xwd", "xwininfo", "convert"]
SCREEN = program_check.SCREEN
# Where the sample's first record shows its Company field ("Birchway
# Outfitters") in the window at 100 %: the field's box, the two words and
# the Phone field below (window pixels: left, top, right, bottom).
COMPANY = (200, 112, 450, 134)
FIRST_WORD = (210, 117, 257, 129)
SECOND_WORD = (263, 117, 310, 129)
PHONE = (200, 136, 450, 158)
# The Amount field's text (a number, drawn at the right) inside its frame,
# right of where a click at its left places the caret.
AMOUNT_TEXT = (407, 188, 446, 202)
AMOUNT_CLICK = (230, 195)
WORDS_LINE = 123


def shown():
    """When the program's capture last changed: what an input's screenshot
    waits past."""
    return os.path.getmtime(capture_path[0])


def screenshot(work, out_dir, name, quiet=1.5, since=None):
    """The X screen cut to the program's window, once the program's own
    capture has changed after `since` (an input's effect drawn, not the
    screen before it) and come to rest for `quiet` seconds or blinks only a
    caret; kept in out_dir."""
    if since is not None:
        program_check.wait_for(lambda: os.path.getmtime(capture_path[0]) > since)
    program_check.settled(capture_path[0], quiet)
    _, ox, oy = program_check.window()
    root = os.path.join(work, "root.xwd")
    with open(root, "wb") as f:
        f.write(x("xwd", "-root", "-silent"))
    path = os.path.join(out_dir, name + ".png")
    x("convert", "xwd:" + root, "-crop", f"{SCREEN[0]}x{SCREEN[1]}+{ox}+{oy}", "+repage", path)
    return path


def pixels(path, box):
    """The box's pixels as grey levels 0-255, row by row."""
    left, top, right, bottom = box
    raw = x("convert", path, "-crop", f"{right - left}x{bottom - top}+{left}+{top}", "+repage",
            "-colorspace", "gray", "-depth", "8", "gray:-")
    return list(raw)


def dark_share(path, box):
    levels = pixels(path, box)
    return sum(1 for v in levels if v < 128) / max(len(levels), 1)


def framed(path, box):
    """A dark line along most of the box's top row: the editor's frame."""
    left, top, right, _ = box
    for row in range(top, top + 4):
        if dark_share(path, (left, row, right, row + 1)) > 0.8:
            return True
    return False


capture_path = [""]


def main():
    bin_dir, out_dir = sys.argv[1], sys.argv[2]
    if lacking(bin_dir, TOOLS):
        return SKIP
    out_dir = os.path.join(out_dir, "test-output", "field_clicks_xvfb")
    shutil.rmtree(out_dir, ignore_errors=True)
    os.makedirs(out_dir)
    with program_check.XSession("qxfieldclicks-") as session:
        work = session.work
        first = os.path.join(work, "first-run")
        _, log, capture = session.start(bin_dir, first, "records", sample_made=False)
        capture_path[0] = capture
        check(bool(program_check.wait_for(
                  lambda: "first idle tick" in "\n".join(program_check.log_lines(log)))),
              "a first run opens the sample it makes")
        _, ox, oy = program_check.window()

        def at(h, v, *then):
            x("xdotool", "mousemove", str(ox + h), str(oy + v), *then)

        resting = screenshot(work, out_dir, "0_records")
        check(dark_share(resting, SECOND_WORD) < 0.4, "the second word is drawn plain at first")

        before = shown()
        at(SECOND_WORD[2] + 30, WORDS_LINE, "click", "1")
        entered = screenshot(work, out_dir, "1_entered", since=before)
        check(framed(entered, COMPANY), "a click enters the Company field (framed)")
        check(pixels(entered, FIRST_WORD) == pixels(resting, FIRST_WORD),
              "the entered field's text stays where the record drawing drew it")

        # Well after the entering click, so the double click is one.
        before = shown()
        at((SECOND_WORD[0] + SECOND_WORD[2]) // 2, WORDS_LINE, "sleep", "1", "click", "--repeat",
           "2", "--delay", "80", "1")
        word = screenshot(work, out_dir, "2_double_click", since=before)
        check(dark_share(word, SECOND_WORD) > 0.6, "a double click selects the word under it")
        check(dark_share(word, FIRST_WORD) < 0.4, "the word before it stays unselected")

        before = shown()
        at(FIRST_WORD[0] - 1, WORDS_LINE, "sleep", "1", "keydown", "shift", "click", "1", "keyup",
           "shift")
        extended = screenshot(work, out_dir, "3_shift_click", since=before)
        check(dark_share(extended, FIRST_WORD) > 0.6,
              "a Shift-click before the selection selects from there")

        before = shown()
        x("xdotool", "key", "Tab")
        left_field = screenshot(work, out_dir, "4_tab", since=before)
        check(pixels(left_field, COMPANY) == pixels(resting, COMPANY),
              "the field left looks as before it was entered")
        check(framed(left_field, PHONE), "Tab enters the next field (framed)")

        # A number stays at the right where the record drawing put it.
        before = shown()
        at(*AMOUNT_CLICK, "sleep", "1", "click", "1")
        number = screenshot(work, out_dir, "5_number", since=before)
        check(pixels(number, AMOUNT_TEXT) == pixels(resting, AMOUNT_TEXT),
              "the entered number's text stays where the record drawing drew it")

        session.quit()
    return session.code


if __name__ == "__main__":
    sys.exit(main())
