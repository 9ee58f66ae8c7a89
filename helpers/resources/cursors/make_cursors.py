#!/usr/bin/env python3
"""Draws the program's animated and special cursors and writes them as
monochrome 32 x 32 .cur files beside this script, one per frame:

    1300-1301  busy (kind 3): an hourglass, its sand above, then below
    1500-1504  progress (kind 5): a dial whose hand turns in five steps
    1600-1601  flushing to disk (kind 6): a disc with its arrow up, then down
    1700-1703  waiting for a lock (kind 7): a padlock with one to four dots
    1800       the hand that moves objects (kind 8)
    1900       the cross of drawing tools (kind 9)
    2000       the two-headed arrow of column widths (kind 10)
    2100       the two-headed arrow of part boundaries (kind 11)
    2200       the magnifier (kind 12)

    python3 helpers/resources/cursors/make_cursors.py

Drawings are on a grid of characters: 'X' black, 'O' white, '.' clear."""
import math
import struct
from pathlib import Path

HERE = Path(__file__).resolve().parent
SIZE = 32


def blank():
    return [["."] * SIZE for _ in range(SIZE)]


def box(grid, x0, y0, x1, y1):
    """A white box with a black outline, corners included."""
    for y in range(y0, y1 + 1):
        for x in range(x0, x1 + 1):
            edge = x in (x0, x1) or y in (y0, y1)
            grid[y][x] = "X" if edge else "O"


def dot(grid, x, y, r=1):
    for yy in range(y - r, y + r + 1):
        for xx in range(x - r, x + r + 1):
            grid[yy][xx] = "X"


def line(grid, x0, y0, x1, y1):
    steps = max(abs(x1 - x0), abs(y1 - y0), 1)
    for i in range(steps + 1):
        grid[round(y0 + (y1 - y0) * i / steps)][round(x0 + (x1 - x0) * i / steps)] = "X"


def disc(grid, cx, cy, r):
    for y in range(SIZE):
        for x in range(SIZE):
            d = math.hypot(x - cx, y - cy)
            if d <= r:
                grid[y][x] = "X" if d > r - 1.2 else "O"


def hourglass(sand_top):
    g = blank()
    box(g, 8, 2, 23, 4)
    box(g, 8, 27, 23, 29)
    for y in range(5, 27):
        half = 1 + abs(15.5 - y) * 6 / 11
        for x in range(16 - round(half) - 1, 16 + round(half) + 1):
            g[y][x] = "O"
        g[y][16 - round(half) - 1] = g[y][16 + round(half)] = "X"
    for y in (range(7, 13) if sand_top else range(19, 26)):
        for x in range(13, 19):
            if g[y][x] == "O":
                g[y][x] = "X"
    return g, (16, 16)


def dial(step):
    g = blank()
    disc(g, 15.5, 15.5, 13)
    angle = -math.pi / 2 + step * 2 * math.pi / 5
    line(g, 16, 16, round(16 + 10 * math.cos(angle)), round(16 + 10 * math.sin(angle)))
    dot(g, 16, 16)
    return g, (16, 16)


def flush(down):
    g = blank()
    box(g, 4, 4, 27, 27)
    box(g, 9, 4, 22, 12)
    x = 16
    line(g, x, 14, x, 25)
    tip = 25 if down else 14
    back = -1 if down else 1
    for i in range(4):
        g[tip + back * i][x - i] = g[tip + back * i][x + i] = "X"
    return g, (16, 16)


def padlock(dots):
    g = blank()
    for y in range(3, 14):
        for x in (9, 10, 21, 22):
            g[y][x] = "X"
    line(g, 10, 3, 21, 3)
    box(g, 5, 13, 26, 29)
    for i in range(dots):
        dot(g, 9 + 4 * i, 21)
    return g, (16, 16)


def hand():
    g = blank()
    box(g, 8, 12, 24, 28)
    for x0 in (8, 12, 16, 20):
        box(g, x0, 3 if x0 in (12, 16) else 6, x0 + 4, 13)
    return g, (14, 4)


def cross():
    g = blank()
    line(g, 15, 2, 15, 29)
    line(g, 2, 15, 29, 15)
    return g, (15, 15)


def two_headed(horizontal):
    g = blank()
    line(g, 4, 15, 27, 15)
    for i in range(5):
        for y in (15 - i, 15 + i):
            g[y][4 + i] = g[y][27 - i] = "X"
    line(g, 15, 8, 15, 22)
    line(g, 16, 8, 16, 22)
    if not horizontal:
        g = [list(row) for row in zip(*g)]
    return g, (15, 15)


def magnifier():
    g = blank()
    disc(g, 12, 12, 9)
    for i in range(9):
        dot(g, 19 + i, 19 + i)
    return g, (12, 12)


def cursor_file(grid, hot):
    header = struct.pack("<IiiHHIIiiII", 40, SIZE, SIZE * 2, 1, 1, 0, 0, 0, 0, 2, 0)
    palette = struct.pack("<II", 0x000000, 0xFFFFFF)
    xor_rows, and_rows = b"", b""
    for y in reversed(range(SIZE)):
        xr, ar = bytearray(4), bytearray(4)
        for x in range(SIZE):
            if grid[y][x] == "O":
                xr[x // 8] |= 0x80 >> (x % 8)
            if grid[y][x] == ".":
                ar[x // 8] |= 0x80 >> (x % 8)
        xor_rows += bytes(xr)
        and_rows += bytes(ar)
    blob = header + palette + xor_rows + and_rows
    entry = struct.pack("<BBBBHHII", SIZE, SIZE, 2, 0, hot[0], hot[1], len(blob), 22)
    return struct.pack("<HHH", 0, 2, 1) + entry + blob


DRAWINGS = {
    1300: hourglass(True), 1301: hourglass(False),
    **{1500 + i: dial(i) for i in range(5)},
    1600: flush(False), 1601: flush(True),
    **{1700 + i: padlock(i + 1) for i in range(4)},
    1800: hand(), 1900: cross(), 2000: two_headed(True), 2100: two_headed(False),
    2200: magnifier(),
}

if __name__ == "__main__":
    for cid, (grid, hot) in DRAWINGS.items():
        (HERE / f"cursor_{cid}.cur").write_bytes(cursor_file(grid, hot))
