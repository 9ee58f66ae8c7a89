#!/usr/bin/env python3
"""Draws the program's icons and the help cursor and writes them as .ico and
.cur files: icon 1 (the program: three stacked discs of a database) and
icon 2 (a database document: a page with a folded corner and rows), each at
32 x 32 and 16 x 16 in 32-bit colour, and cursor 5000 (the arrow with a
question mark, monochrome, hot spot at the arrow's tip).

    python3 app/program/make_program_icons.py

writes app/program/qxpro40_program.ico, app/program/qxpro40_document.ico
and helpers/resources/help_cursor_5000.cur."""
import struct
import sys
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
sys.path.insert(0, str(ROOT / "helpers/resources/cursors"))
from make_cursors import cursor_file  # noqa: E402  (the cursor drawings' file writer)


def disc_stack(size):
    """ARGB rows: three blue discs, one above the other."""
    px = [[0] * size for _ in range(size)]
    s = size / 32.0
    for k in range(3):
        cy = (9 + 8 * k) * s
        for y in range(size):
            for x in range(size):
                dx = (x + 0.5 - 16 * s) / (12 * s)
                dy = (y + 0.5 - cy) / (4 * s)
                body = abs(dx) <= 1 and (cy <= y + 0.5 <= cy + 5 * s)
                top = dx * dx + dy * dy <= 1
                if top:
                    px[y][x] = 0xFF6FA8DC if k == 0 else 0xFF3D78B5
                elif body and not px[y][x]:
                    px[y][x] = 0xFF1F4E79
    return px


def page(size):
    """ARGB rows: a white page, a folded corner, blue rows of data."""
    px = [[0] * size for _ in range(size)]
    s = size / 32.0
    left, right, top, bottom = int(6 * s), int(26 * s), int(2 * s), int(30 * s)
    fold = int(6 * s)
    for y in range(top, bottom):
        for x in range(left, right):
            if x - (right - fold) > y - top:
                continue
            edge = x in (left, right - 1) or y in (top, bottom - 1)
            px[y][x] = 0xFF000000 if edge else 0xFFFFFFFF
    for i in range(fold):
        px[top + i][right - fold + i] = 0xFF000000
    for row in range(int(10 * s), int(27 * s), max(2, int(4 * s))):
        for x in range(left + max(1, int(3 * s)), right - max(1, int(3 * s))):
            px[row][x] = 0xFF3D78B5
    return px


def dib32(px):
    size = len(px)
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    colour = b"".join(struct.pack("<I", px[y][x]) for y in reversed(range(size)) for x in range(size))
    stride = ((size + 31) // 32) * 4
    mask = b""
    for y in reversed(range(size)):
        bits = bytearray(stride)
        for x in range(size):
            if not (px[y][x] >> 24):
                bits[x // 8] |= 0x80 >> (x % 8)
        mask += bytes(bits)
    return header + colour + mask


def ico(images):
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    blobs = []
    for px in images:
        blob = dib32(px)
        size = len(px)
        out += struct.pack("<BBBBHHII", size % 256, size % 256, 0, 0, 1, 32, len(blob), offset)
        offset += len(blob)
        blobs.append(blob)
    return out + b"".join(blobs)


ARROW = [
    "X...............",
    "XX..............",
    "XOX.............",
    "XOOX............",
    "XOOOX...........",
    "XOOOOX..........",
    "XOOOOOX.........",
    "XOOOOOOX........",
    "XOOOOOOOX.......",
    "XOOOOOXXXX......",
    "XOOXOOX.........",
    "XOX.XOOX........",
    "XX..XOOX........",
    "X....XOOX.......",
    ".....XOOX.......",
    "......XX........",
]
QUESTION = [
    ".XXXXXX.",
    "XOOOOOOX",
    "XOOXXOOX",
    "XXXXXOOX",
    "...XOOX.",
    "...XOOX.",
    "...XXXX.",
    "...XOOX.",
    "...XXXX.",
]


def help_cursor():
    """A 32 x 32 monochrome cursor: 'X' black outline, 'O' white inside."""
    size = 32
    grid = [["."] * size for _ in range(size)]
    for y, row in enumerate(ARROW):
        for x, c in enumerate(row):
            grid[y][x] = c
    for y, row in enumerate(QUESTION):
        for x, c in enumerate(row):
            if c != ".":
                grid[3 + y][14 + x] = c
    return cursor_file(grid, (0, 0))  # hot spot at the arrow's tip


(ROOT / "app/program/qxpro40_program.ico").write_bytes(ico([disc_stack(32), disc_stack(16)]))
(ROOT / "app/program/qxpro40_document.ico").write_bytes(ico([page(32), page(16)]))
(ROOT / "helpers/resources/help_cursor_5000.cur").write_bytes(help_cursor())
