#!/usr/bin/env python3
"""The older Windows 3-D edges, from their line tables, as pixels.

Reads cases from standard input, one a line: "edge flags x y w h" (decimal;
flags may hold the mono bit 0x8000), and writes for each one line of the
colours of a 24 x 24 canvas, row by row, as letters: "." untouched, "F"
button face, "S" shadow, "H" highlight, "K" window frame.

Written from the tables of lines: every line is a filled rectangle (left,
top, right, bottom; right and bottom excluded), max1(n) is n but at least 1.
"""
import sys

SIZE = 24
LEFT, TOP, RIGHT, BOTTOM, MONO = 1, 2, 4, 8, 0x8000
RAISED_OUTER, SUNKEN_OUTER, RAISED_INNER, SUNKEN_INNER = 1, 2, 4, 8

# edge bit -> (top and left colour of the edge operation, bottom and right)
RING = {
    RAISED_OUTER: ("F", "K"),
    SUNKEN_OUTER: ("S", "H"),
    RAISED_INNER: ("H", "S"),
    SUNKEN_INNER: ("K", "F"),
}


def max1(n):
    return max(n, 1)


def fill(canvas, left, top, right, bottom, colour):
    for y in range(max(top, 0), min(bottom, SIZE)):
        for x in range(max(left, 0), min(right, SIZE)):
            canvas[y][x] = colour


def ring(canvas, x, y, w, h, flags, top_left, bottom_right):
    t = 1 if flags & BOTTOM else 0
    r = 1 if flags & RIGHT else 0
    if flags & TOP:
        fill(canvas, x, y, x + max1(w - r), y + 1, top_left)
    if flags & LEFT:
        fill(canvas, x, y, x + 1, y + max1(h - t), top_left)
    if flags & BOTTOM:
        fill(canvas, x, y + h - 1, x + max1(w), y + h, bottom_right)
    if flags & RIGHT:
        fill(canvas, x + w - 1, y, x + w, y + max1(h), bottom_right)


def edge3d(canvas, edge, flags, x, y, w, h):
    outer = SUNKEN_OUTER if edge & SUNKEN_OUTER else (RAISED_OUTER if edge & RAISED_OUTER else 0)
    inner = SUNKEN_INNER if edge & SUNKEN_INNER else (RAISED_INNER if edge & RAISED_INNER else 0)
    if outer:
        ring(canvas, x, y, w, h, flags, *RING[outer])
    if inner:
        if edge & (RAISED_OUTER | SUNKEN_OUTER):
            x, y, w, h = x + 1, y + 1, w - 2, h - 2
        ring(canvas, x, y, w, h, flags, *RING[inner])


def mono(canvas, edge, flags, x, y, w, h):
    if edge & (RAISED_OUTER | SUNKEN_OUTER):
        if flags & TOP:
            fill(canvas, x, y, x + max1(w), y + 1, "K")
        if flags & BOTTOM:
            fill(canvas, x, y + h - 1, x + max1(w), y + h, "K")
        if flags & LEFT:
            fill(canvas, x, y, x + 1, y + max1(h), "K")
        if flags & RIGHT:
            fill(canvas, x + w - 1, y, x + w, y + max1(h), "K")
    if edge & SUNKEN_INNER:
        if flags & LEFT:
            fill(canvas, x + 1, y + 1, x + 2, y + 1 + max1(h - 2), "S")
        if flags & TOP:
            fill(canvas, x + 1, y + 1, x + 1 + max1(w - 2), y + 2, "S")
    elif edge & RAISED_INNER:
        if flags & LEFT:
            fill(canvas, x + 1, y + 1, x + 2, y + 1 + max1(h - 3), "H")
        if flags & TOP:
            fill(canvas, x + 1, y + 1, x + 1 + max1(w - 3), y + 2, "H")
        if flags & BOTTOM:
            fill(canvas, x + 1, y + h - 2, x + 1 + max1(w - 2), y + h - 1, "S")
            fill(canvas, x + 2, y + h - 3, x + 2 + max1(w - 4), y + h - 2, "S")
        if flags & RIGHT:
            fill(canvas, x + w - 2, y + 1, x + w - 1, y + 1 + max1(h - 2), "S")
            fill(canvas, x + w - 3, y + 2, x + w - 2, y + 2 + max1(h - 4), "S")


def main():
    for line in sys.stdin:
        if not line.strip():
            continue
        edge, flags, x, y, w, h = (int(v) for v in line.split())
        canvas = [["."] * SIZE for _ in range(SIZE)]
        (mono if flags & MONO else edge3d)(canvas, edge, flags, x, y, w, h)
        print("".join("".join(row) for row in canvas))


if __name__ == "__main__":
    main()
