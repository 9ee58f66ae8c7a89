#!/usr/bin/env python3
"""Writes the arrows of the program's own vertical scroll bars (fields with
a scroll bar, active portals): bitmap 520's cells 4 (up), 5 (down), 6 and 7
(the same pressed), 13 x 13 each, as 524 to 527. Run from helpers/resources:
    python3 art/make_bar_arrows.py
'#' is black, '+' grey, '.' white (the list bitmaps' colours)."""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_list_bitmaps import bmp  # noqa: E402  (the same 24-bit writer)

SIDE = 13


def arrow(up, pressed):
    ground, ink = ("+", ".") if pressed else (".", "#")
    rows = [[ground] * SIDE for _ in range(SIDE)]
    for i in range(SIDE):  # the square's frame
        rows[0][i] = rows[SIDE - 1][i] = rows[i][0] = rows[i][SIDE - 1] = "#"
    for step in range(5):  # a triangle five rows high, its tip one pixel wide
        y = 4 + step
        for x in range(6 - step, 7 + step):
            rows[y][x] = ink
    if not up:
        rows.reverse()
    return ["".join(r) for r in rows]


PICTURES = {524: arrow(True, False), 525: arrow(False, False),
            526: arrow(True, True), 527: arrow(False, True)}

def main():
    for number, rows in PICTURES.items():
        with open(f"bar_arrows_{number}.bmp", "wb") as out:
            out.write(bmp(rows))
    return 0


if __name__ == "__main__":
    sys.exit(main())
