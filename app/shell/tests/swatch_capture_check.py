#!/usr/bin/env python3
"""Checks captures of the swatch menus against the resources they show.

Each input line names a capture (PNG) and how its cells lie: the cells are
`pitch` pixels apart, `columns` a row, item n (from 1) in row (n-1) //
columns and column (n-1) % columns, its swatch the `side` x `side` square
2 pixels inside the cell's top-left corner (its last row and column under
the sunken edge's inner line).

  colours PNG RC TABLE COLUMNS COUNT SIDE PITCH
      the centre pixel of each swatch is entry n-1 of the colour table
      TABLE ("CLUT500" or "CLUT501") of the resource script RC;
  colours-at PNG RC TABLE X,Y X,Y ...
      the same with each swatch's centre given, item n the nth point (a
      capture of the open menu);
  patterns PNG HEX COLUMNS COUNT SIDE PITCH
      HEX is the compiled "PAT#128" (a little-endian count, then 8 bytes a
      pattern, the high bit of a row its left pixel); every pixel of swatch
      n (n >= 3) is black where the pattern's bit at (x mod 8, y mod 8) of
      the capture is set and white where it is clear.

Prints what differs and exits 1 when anything does."""
import re
import struct
import sys

from PIL import Image


def colour_table(rc_path, name):
    text = open(rc_path, encoding="latin-1").read()
    block = re.search(r'"%s"\s+RCDATA\s+BEGIN(.*?)END' % re.escape(name), text, re.S).group(1)
    words = re.findall(r'\$"([0-9A-Fa-f ]+)"', block)
    data = bytes.fromhex("".join(words))
    count = int(re.search(r"0x300,\s*(\d+)", block).group(1))
    return [(data[4 * i], data[4 * i + 1], data[4 * i + 2]) for i in range(count)]


def patterns_of(hex_text):
    data = bytes.fromhex(hex_text)
    (count,) = struct.unpack_from("<H", data, 0)
    return [data[2 + 8 * i: 10 + 8 * i] for i in range(count)]


def cell_origin(n, columns, pitch):
    return ((n - 1) % columns) * pitch + 2, ((n - 1) // columns) * pitch + 2


def check_colours(fields):
    png, rc, table, columns, count, side, pitch = fields
    columns, count, side, pitch = int(columns), int(count), int(side), int(pitch)
    image = Image.open(png).convert("RGB")
    entries = colour_table(rc, table)
    bad = 0
    for n in range(1, count + 1):
        x, y = cell_origin(n, columns, pitch)
        got = image.getpixel((x + side // 2, y + side // 2))
        if got != entries[n - 1]:
            bad += 1
            print(f"{table} item {n}: {got}, expected {entries[n - 1]}")
    return bad


def check_colours_at(fields):
    png, rc, table = fields[:3]
    image = Image.open(png).convert("RGB")
    entries = colour_table(rc, table)
    points = [tuple(int(v) for v in p.split(",")) for p in fields[3:]]
    bad = 0
    for n, point in enumerate(points, 1):
        got = image.getpixel(point)
        if got != entries[n - 1]:
            bad += 1
            print(f"{table} item {n} at {point}: {got}, expected {entries[n - 1]}")
    return bad


def check_patterns(fields):
    png, hex_text, columns, count, side, pitch = fields
    columns, count, side, pitch = int(columns), int(count), int(side), int(pitch)
    image = Image.open(png).convert("RGB")
    patterns = patterns_of(hex_text)
    bad = 0
    for n in range(3, count + 1):
        x0, y0 = cell_origin(n, columns, pitch)
        rows = patterns[n - 1]
        wrong = 0
        for y in range(y0, y0 + side - 1):
            for x in range(x0, x0 + side - 1):
                bit = rows[y % 8] >> (7 - x % 8) & 1
                expected = (0, 0, 0) if bit else (255, 255, 255)
                wrong += image.getpixel((x, y)) != expected
        if wrong:
            bad += 1
            print(f"pattern {n}: {wrong} pixels differ")
    return bad


def main():
    bad = 0
    lines = 0
    for line in sys.stdin:
        fields = line.split()
        if not fields:
            continue
        lines += 1
        check = {"colours": check_colours, "colours-at": check_colours_at}.get(fields[0],
                                                                              check_patterns)
        bad += check(fields[1:])
    print(f"{lines} captures, {bad} cells differ")
    return 1 if bad or not lines else 0


if __name__ == "__main__":
    sys.exit(main())
