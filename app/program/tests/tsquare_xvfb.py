#!/usr/bin/env python3
"""Layout mode's vertical T-square dragged with real X input (xdotool) on
qxpro40 under Xvfb with the SDL back end, and its place read back from the
file the run leaves:

  - a first run makes the sample database; Ctrl+L goes to Layout, Ctrl+T
    shows the T-squares in the middle of the view (the window's --log says
    where: "tsquares: shown S at H V screen X Y zoom Z area TOP BOTTOM");
  - the vertical line dragged 137 pixels to the right at 100 %; Ctrl+Q
    ends the run, and the window state stored in the file (read from the
    file's bytes by document_keys.py and the window state's own reader,
    document_state_reader.py) holds the line 137 units further right;
  - a second run opens the file (the T-squares shown as stored), goes to
    Layout at 200 % (the bottom row's zoom-in button), hides and shows the
    lines (Ctrl+T twice: the middle of the view) and drags the vertical
    one 137 pixels to the left: the stored place moves by 137 / 2 units, 68
    or 69 as the halving rounds.

usage: tsquare_xvfb.py BIN_DIR OUT_DIR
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
from xvfb_test import SKIP, check, lacking, need, x  # noqa: E402

TOOLS = ["Xvfb", "xdotool", "xwd", "xwininfo"]
TSQUARES = re.compile(r"tsquares: shown (\d) at (-?\d+) (-?\d+) screen (-?\d+) (-?\d+) zoom (\d+)"
                      r" area (-?\d+) (-?\d+)")
FIELDS = ("shown", "h", "v", "x", "y", "zoom", "top", "bottom")
DOCWINDOW_TESTS = os.path.join(HERE, "..", "..", "docwindow", "tests")
FILES_TESTS = os.path.join(HERE, "..", "..", "files", "tests")
MOVE = 137
# The bottom row's zoom-in button (window points of the test's 800 x 600 screen).
ZOOM_IN = (58, 544)


def last_tsquares(log):
    seen = [TSQUARES.match(line) for line in run.log_lines(log)]
    seen = [dict(zip(FIELDS, map(int, m.groups()))) for m in seen if m]
    return seen[-1] if seen else None


def shows(log, **want):
    def matching():
        t = last_tsquares(log)
        return t if t and all(t[k] == want[k] for k in want) else None
    return run.wait_for(matching)


def stored_place(path):
    """The vertical T-square's place in the file's window state."""
    keys = subprocess.run([sys.executable, os.path.join(FILES_TESTS, "document_keys.py"), path,
                           "2/6", "2/4", "2/24", "2/252"], capture_output=True, check=True)
    fields = subprocess.run([sys.executable, os.path.join(DOCWINDOW_TESTS,
                                                          "document_state_reader.py")],
                            input=keys.stdout, capture_output=True, check=True)
    for line in fields.stdout.decode().splitlines():
        name, value = line.split()
        if name == "tsquare":
            return int(value.split(",")[0])
    return None


def drag_line(log, by):
    """Drags the vertical line from where the log says it stands, halfway
    down the layout's visible area away from the crossing, `by` pixels to
    the right in steps (screen points of the program are the window's);
    the line's place before."""
    t = last_tsquares(log)
    _, ox, oy = run.window()
    middle = (t["top"] + t["bottom"]) // 2
    y = middle if abs(middle - t["y"]) > 10 else middle + 20
    start = (ox + t["x"], oy + y)
    x("xdotool", "mousemove", str(start[0]), str(start[1]))
    x("xdotool", "mousedown", "1")
    for k in range(1, 6):
        time.sleep(0.1)
        x("xdotool", "mousemove", str(start[0] + by * k // 5), str(start[1]))
    time.sleep(0.3)
    x("xdotool", "mouseup", "1")
    return t


def main():
    bin_dir = sys.argv[1]
    if lacking(bin_dir, TOOLS):
        return SKIP
    with run.XSession("qxtsquare-") as session:
        work = session.work
        first = os.path.join(work, "first-run")
        _, log, _ = session.start(bin_dir, first, "tsquare", sample_made=False)
        check(bool(run.wait_for(lambda: "first idle tick" in "\n".join(run.log_lines(log)))),
              "a first run opens the sample it makes")
        sample = os.path.join(first, "c", "Samples", "Contacts.QZ3")
        x("xdotool", "key", "ctrl+l")
        need(bool(shows(log, shown=0, zoom=100)), f"Ctrl+L shows Layout: {last_tsquares(log)}")
        x("xdotool", "key", "ctrl+t")
        before = shows(log, shown=1)
        need(bool(before), f"Ctrl+T shows the T-squares: {last_tsquares(log)}")
        drag_line(log, MOVE)
        moved = shows(log, h=before["h"] + MOVE)
        check(bool(moved), f"the line follows the drag by {MOVE} units: {last_tsquares(log)}")
        session.quit("Ctrl+Q ends the run")
        stored = stored_place(sample)
        check(stored is not None and stored - before["h"] == MOVE,
              f"the file keeps the line {MOVE} units right of {before['h']}: {stored}")

        _, log, _ = session.start(bin_dir, first, "tsquare200", sample_made=False,
                                  arguments=("C:\\Samples\\Contacts.QZ3",))
        check(bool(run.wait_for(lambda: "first idle tick" in "\n".join(run.log_lines(log)))),
              "a second run opens the file")
        x("xdotool", "key", "ctrl+l")
        check(bool(shows(log, shown=1, zoom=100)),
              f"Layout again, the T-squares shown as stored: {last_tsquares(log)}")
        _, ox, oy = run.window()
        x("xdotool", "mousemove", str(ox + ZOOM_IN[0]), str(oy + ZOOM_IN[1]), "click", "1")
        check(bool(shows(log, zoom=150)), f"the zoom-in button: 150 %: {last_tsquares(log)}")
        x("xdotool", "click", "1")
        need(bool(shows(log, zoom=200)), f"and 200 %: {last_tsquares(log)}")
        # The stored place lies past the view at 200 %: hidden and shown
        # again, the lines stand in its middle.
        x("xdotool", "key", "ctrl+t")
        check(bool(shows(log, shown=0)), f"Ctrl+T hides them: {last_tsquares(log)}")
        x("xdotool", "key", "ctrl+t")
        before = shows(log, shown=1)
        need(bool(before), f"and shows them in the middle: {last_tsquares(log)}")
        drag_line(log, -MOVE)
        halves = {round(MOVE / 2), round(MOVE / 2 + 0.5)}
        moved = run.wait_for(lambda: (lambda t: t if t and before["h"] - t["h"] in halves
                                      else None)(last_tsquares(log)))
        check(bool(moved), f"at 200 % the line moves {halves} units: {last_tsquares(log)}")
        session.quit("Ctrl+Q ends the run")
        stored = stored_place(sample)
        check(stored is not None and before["h"] - stored in halves,
              f"the file keeps the line {halves} units left of {before['h']}: {stored}")
    return session.code


if __name__ == "__main__":
    sys.exit(main())
