#!/usr/bin/env python3
"""Writes the font menu's font-type pictures, bitmaps 900 + type: 901 a
printer font, 902 a TrueType face, 903 a face of the outside font manager.
16 x 12 pixels, 24 bits, black marks on white drawn as strings of rows."""
import os
import struct

PICTURES = {
    901: [  # a printer
        "................",
        "....########....",
        "....#......#....",
        "..############..",
        "..#..........#..",
        "..#........#.#..",
        "..#..........#..",
        "..############..",
        "....#......#....",
        "....########....",
        "................",
        "................",
    ],
    902: [  # two overlapping T's
        "................",
        "#######.........",
        "...#............",
        "...#..#######...",
        "...#.....#......",
        "...#.....#......",
        "...#.....#......",
        ".........#......",
        ".........#......",
        "................",
        "................",
        "................",
    ],
    903: [  # a stylised a
        "................",
        "................",
        ".....#####......",
        "..........#.....",
        ".....######.....",
        "....#.....#.....",
        "....#.....#.....",
        ".....######.....",
        "................",
        "................",
        "................",
        "................",
    ],
}


def bmp(rows):
    height, width = len(rows), len(rows[0])
    stride = (width * 3 + 3) & ~3
    data = bytearray()
    for row in reversed(rows):
        line = bytearray()
        for c in row:
            line += b"\x00\x00\x00" if c == "#" else b"\xff\xff\xff"
        data += line + b"\x00" * (stride - len(line))
    header = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(data), 2835, 2835, 0, 0)
    return b"BM" + struct.pack("<IHHI", 14 + 40 + len(data), 0, 0, 54) + header + bytes(data)


if __name__ == "__main__":
    here = os.path.dirname(os.path.abspath(__file__))
    for number, rows in PICTURES.items():
        with open(os.path.join(here, "..", f"font_type_{number}.bmp"), "wb") as f:
            f.write(bmp(rows))
