#!/usr/bin/env python3
"""The document window's status area, bottom row, scroll bars and wheel as
real X input (xdotool) on qxpro40 under Xvfb with the SDL back end, on the
sample database a first run makes (25 records, shown in Browse, form
view). The window's --log says what it shows after each step ("view:"
lines: mode, zoom, status area shown, the book's position and total, the
scroll position and its maxima, the content rectangle):

  - "+" four times zooms through 150, 200, 300 and 400, and at 400 % the
    record is larger than the window both ways (the scroll maxima);
  - the toggle hides the status area and shows it again, the content
    moving with it;
  - the book's slider dragged to the middle of its track goes to record 13;
  - the vertical bar's thumb dragged to the end scrolls to the maximum;
  - the wheel steps records in form view, and with Ctrl zooms out;
  - at the end the X framebuffer equals the program's own capture (kept as
    status_area.png in the output folder).

The points clicked are the window's, at the 800 x 600 screen the test
sets: the bottom row and the status area are laid out from the left and
bottom edges by the status area's item table; the vertical bar is the
document window's right edge.

usage: status_area_xvfb.py BIN_DIR OUT_DIR
Exits 77 (skipped) when Xvfb, the X tools or the back end are missing.
"""
import os
import re
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "..", "..", "platform", "display", "sdl", "tests"))
import program_xvfb as run  # noqa: E402
from xvfb_test import SKIP, check, framebuffer_matches, lacking, x  # noqa: E402

TOOLS = ["Xvfb", "xdotool", "xwd", "xwininfo", "convert", "compare"]
VIEW = re.compile(r"view: mode (\d+) zoom (\d+) status (\d) record (\d+) of (\d+) "
                  r"scroll (-?\d+) (-?\d+) of (\d+) (\d+) content (-?\d+) (-?\d+) (-?\d+) (-?\d+)")
FIELDS = ("mode", "zoom", "status", "record", "total", "h", "v", "max_h", "max_v", "left", "top",
          "right", "bottom")

# Window points (the 800 x 600 window of the test's screen).
ZOOM_IN = (58, 544)
STATUS_TOGGLE = (77, 544)
SLIDER_TOP, SLIDER_MIDDLE = (69, 99), (69, 121)
BAR_THUMB, BAR_END = (767, 90), (767, 560)
CONTENT = (400, 300)


def views(log):
    """The log's view lines, oldest first, as dictionaries."""
    seen = []
    for line in run.log_lines(log):
        m = VIEW.match(line)
        if m:
            seen.append(dict(zip(FIELDS, map(int, m.groups()))))
    return seen


def last_view(log):
    seen = views(log)
    return seen[-1] if seen else None


def shows(log, **want):
    """Waits until the last view line has the wanted values; that line."""
    def matching():
        v = last_view(log)
        return v if v and all(v[k] == want[k] for k in want) else None
    return run.wait_for(matching)


class Pointer:
    def __init__(self, origin):
        self.ox, self.oy = origin

    def at(self, point):
        return str(self.ox + point[0]), str(self.oy + point[1])

    def click(self, point, button="1", held=()):
        x("xdotool", "mousemove", *self.at(point))
        for key in held:
            x("xdotool", "keydown", key)
        x("xdotool", "click", button)
        for key in held:
            x("xdotool", "keyup", key)

    def drag(self, start, end):
        x("xdotool", "mousemove", *self.at(start))
        x("xdotool", "mousedown", "1")
        # In steps, as a hand moves: the tracking loops read the mouse.
        for k in range(1, 5):
            time.sleep(0.15)
            point = (start[0] + (end[0] - start[0]) * k // 4,
                     start[1] + (end[1] - start[1]) * k // 4)
            x("xdotool", "mousemove", *self.at(point))
        time.sleep(0.3)
        x("xdotool", "mouseup", "1")


def main():
    bin_dir, out_dir = sys.argv[1], sys.argv[2]
    if lacking(bin_dir, TOOLS):
        return SKIP
    with run.XSession("qxstatus-") as session:
        work = session.work
        first = os.path.join(work, "first-run")
        _, log, capture = session.start(bin_dir, first, "status", sample_made=False)
        check(bool(run.wait_for(lambda: "first idle tick" in "\n".join(run.log_lines(log)))),
              "a first run opens the sample it makes")
        start = shows(log, mode=0, zoom=100, status=1, record=1, total=25)
        check(bool(start), f"Browse at 100 % on record 1 of 25: {last_view(log)}")
        pointer = Pointer(run.window()[1:])

        for zoom in (150, 200, 300, 400):
            pointer.click(ZOOM_IN)
            check(bool(shows(log, zoom=zoom)), f"+ zooms to {zoom}: {last_view(log)}")
        big = last_view(log)
        check(big["max_h"] > 0 and big["max_v"] > 0,
              f"at 400 % the record is larger than the window both ways: {big}")

        pointer.click(STATUS_TOGGLE)
        hidden = shows(log, status=0)
        check(bool(hidden) and hidden["left"] < big["left"],
              f"the toggle hides the status area and the content widens: {hidden}")
        pointer.click(STATUS_TOGGLE)
        check(bool(shows(log, status=1, left=big["left"])), f"and shows it: {last_view(log)}")

        pointer.drag(SLIDER_TOP, SLIDER_MIDDLE)
        check(bool(shows(log, record=13)), f"the slider's middle is record 13: {last_view(log)}")

        pointer.drag(BAR_THUMB, BAR_END)
        end = run.wait_for(lambda: (lambda v: v if v and v["v"] == v["max_v"] > 0 else None)(
            last_view(log)))
        check(bool(end), f"the thumb at the end scrolls to the maximum: {last_view(log)}")

        pointer.click(CONTENT, "5")
        check(bool(shows(log, record=14)), f"a wheel notch towards the user: {last_view(log)}")
        pointer.click(CONTENT, "4")
        check(bool(shows(log, record=13)), f"a notch away: {last_view(log)}")
        pointer.click(CONTENT, "5", held=("ctrl",))
        check(bool(shows(log, zoom=300, record=13)), f"Ctrl and the wheel zoom: {last_view(log)}")

        run.settled(capture)
        check(bool(run.wait_for(lambda: framebuffer_matches(
                  first, capture, 1, os.path.join(out_dir, "status_area.png"), run.SCREEN,
                  run.TITLE))),
              "the X framebuffer is the program's capture")
        session.quit("Ctrl+Q ends the run")
    return session.code


if __name__ == "__main__":
    sys.exit(main())
