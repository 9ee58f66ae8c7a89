#!/usr/bin/python3
"""qxdesk's Document window driven headless: a window record over an MDI
child draws forty numbered lines through its update bracket; three clicks on
the scroll bar's down arrow move the port's origin by three lines, and what
is drawn then is the first picture moved up by 48 pixels (nothing left over
from before the scroll, nothing missing); the pop-up button opens the
library's pop-up menu, which Escape closes choosing nothing.

document_window_test.py QXDESK FOLDER"""
import os
import shutil
import subprocess
import sys

from PIL import Image

LINE = 16      # the window's line height in pixels
COLUMN = 100   # the text column checked, left of the pop-up button


def place(lines, prefix):
    line = next(l for l in lines if l.startswith(prefix))
    return list(map(int, line[len(prefix):].split()))


def main():
    qxdesk, folder = sys.argv[1], sys.argv[2]
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    env = dict(os.environ, QX_C_ROOT=os.path.join(folder, "c"))
    log = os.path.join(folder, "log")

    def run(lines):
        script = os.path.join(folder, "script")
        with open(script, "w") as out:
            out.write("\n".join(lines + ["quit"]) + "\n")
        subprocess.run([qxdesk, "--script", script, "--log", log], env=env, check=True,
                       timeout=120)
        return open(log).read().splitlines()

    # First run: where the window and its parts are.
    lines = run(["command 310"])
    x, y = place(lines, "document at ")
    left, top, right, bottom = place(lines, "document bar ")
    bx, by = place(lines, "document button at ")
    arrow = ((left + right) // 2, bottom - (right - left) // 2)
    before, after = os.path.join(folder, "before.png"), os.path.join(folder, "after.png")
    lines = run(["command 310", "capture " + before] + ["click %d %d" % arrow] * 3 +
                ["capture " + after, "click %d %d" % (bx + 20, by + 10), "key 1b"])
    failures = []
    first, moved = Image.open(before).convert("L"), Image.open(after).convert("L")
    height = bottom - top - 3 * LINE - 4

    def rows(image, dy):
        return [[image.getpixel((x + dx, y + dy + r)) for dx in range(COLUMN)]
                for r in range(height)]

    if not any(p < 128 for row in rows(first, 0)[:LINE] for p in row):
        failures.append("no text drawn on the first line")
    if rows(first, 3 * LINE) != rows(moved, 0):
        failures.append("after three lines down the window does not show the text 48 pixels up")
    if rows(first, 0) == rows(moved, 0):
        failures.append("the clicks on the arrow did not scroll")
    if "pop-up chose 0 0" not in lines:
        failures.append("the pop-up did not end with nothing chosen: %s" % lines[-6:])
    for f in failures:
        print(f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
