#!/usr/bin/env python3
"""The colour of each cell of a captured PNG, as PIL reads it.

Usage: colour_cells.py PNG < cells
Each input line: x y and the colours (hex RRGGBB) the pixel may have.
Prints one line per cell whose pixel is none of them and exits 1 when any.
"""
import sys

from PIL import Image

image = Image.open(sys.argv[1]).convert("RGB")
bad = 0
cells = 0
for line in sys.stdin:
    fields = line.split()
    if not fields:
        continue
    x, y = int(fields[0]), int(fields[1])
    allowed = {int(c, 16) for c in fields[2:]}
    r, g, b = image.getpixel((x, y))
    cells += 1
    if (r << 16 | g << 8 | b) not in allowed:
        bad += 1
        print(f"cell at {x},{y}: {r:02X}{g:02X}{b:02X}, expected one of {fields[2:]}")
print(f"{cells} cells, {bad} differ")
sys.exit(1 if bad or not cells else 0)
