#!/usr/bin/env python3
"""Writes the list control's bitmaps from the pictures below: the left
column's two cells (510: a row that cannot be moved, 511: the grip by which
a row is dragged; 12 x 16), the four check states (540 to 543: empty,
checked, crossed, filled; 14 x 16) and the field indicator of sort
entries (560 ascending, 561 descending, 562 by a value list, 563 to 565
the same for a summary entry, in grey; 16 x 16). Run from helpers/resources:
    python3 art/make_list_bitmaps.py
'#' is black, '+' grey, '.' white (the window colour the rows use)."""
import struct
import sys

PICTURES = {
    510: [
        "............",
        "............",
        "....####....",
        "...#....#...",
        "...#....#...",
        "...#....#...",
        "..########..",
        "..#......#..",
        "..#..##..#..",
        "..#..##..#..",
        "..#......#..",
        "..########..",
        "............",
        "............",
        "............",
        "............",
    ],
    511: [
        "............",
        "............",
        "............",
        "...######...",
        "............",
        "...######...",
        "............",
        "...######...",
        "............",
        "...######...",
        "............",
        "...######...",
        "............",
        "............",
        "............",
        "............",
    ],
}

BOX_TOP = ["..............", "..............", ".##########..."]
BOX_BOTTOM = [".##########..."] + [".............."] * 4


def box(inside):
    return BOX_TOP + [".#" + row + "#..." for row in inside] + BOX_BOTTOM


PICTURES[540] = box(["........"] * 8)
PICTURES[541] = box([
    "........",
    ".......#",
    "......##",
    "#....##.",
    "##..##..",
    ".####...",
    "..##....",
    "........",
])
PICTURES[542] = box([
    "........",
    ".#....#.",
    "..#..#..",
    "...##...",
    "...##...",
    "..#..#..",
    ".#....#.",
    "........",
])
PICTURES[543] = box(["++++++++"] * 8)


def bars(widths, ink):
    rows = ["." * 16] * 3
    for w in widths:
        rows += [".." + ink * w + "." * (14 - w), "." * 16]
    return (rows + ["." * 16] * 16)[:16]


ORDERS = {0: [2, 4, 6, 8, 10, 12], 1: [12, 10, 8, 6, 4, 2], 2: [8, 4, 12, 2, 10, 6]}
for cell, widths in ORDERS.items():
    PICTURES[560 + cell] = bars(widths, "#")
    PICTURES[563 + cell] = bars(widths, "+")

COLOURS = {"#": (0, 0, 0), "+": (128, 128, 128), ".": (255, 255, 255)}


def bmp(rows):
    height, width = len(rows), len(rows[0])
    stride = (width * 3 + 3) & ~3
    pixels = bytearray()
    for row in reversed(rows):  # bottom-up
        line = bytearray()
        for ch in row:
            r, g, b = COLOURS[ch]
            line += bytes((b, g, r))
        pixels += line + bytes(stride - len(line))
    header = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
    file_header = struct.pack("<2sIHHI", b"BM", 14 + len(header) + len(pixels), 0, 0, 14 + len(header))
    return file_header + header + pixels


def main():
    for number, rows in PICTURES.items():
        assert len(rows) == 16 and len({len(r) for r in rows}) == 1, number
        with open(f"list_{number}.bmp", "wb") as out:
            out.write(bmp(rows))
    return 0


if __name__ == "__main__":
    sys.exit(main())
