"""Outside references for the shape tests, from the definitions alone.

tangents: prints round(1000 * tan i degrees), i = 0 to 45, rounding half
away from zero, one a line.
maprect SEED N: N random rectangles with a source and a destination
rectangle, each line the twelve coordinates (rectangle, source,
destination, each left top right bottom) and the four of the mapped
rectangle: the scale in floating point, rounded half away from zero.
copymodes GREY: for the source transfer modes 0 to 7, from the truth table
of each mode's raster operation, what a black and what a white source pixel
leave over a destination of grey GREY (0xRRGGBB): "mode black white", hex.
"""
import math
import random
import sys
from decimal import ROUND_HALF_UP, Decimal


def tangents():
    for i in range(46):
        value = Decimal(repr(1000 * math.tan(math.radians(i))))
        print(int(value.quantize(Decimal(1), rounding=ROUND_HALF_UP)))


def half_away(value):
    return int(Decimal(repr(value)).quantize(Decimal(1), rounding=ROUND_HALF_UP))


def map_coordinate(x, a0, a1, b0, b1):
    if a1 == a0:
        return b0
    return b0 + half_away((b1 - b0) / (a1 - a0) * (x - a0))


def maprect(seed, count):
    """Only rectangles whose mapped coordinates fit in 16 bits."""
    rng = random.Random(int(seed))
    made = 0
    while made < int(count):
        r, s, d = ([rng.randint(-2000, 2000) for _ in range(4)] for _ in range(3))
        if rng.random() < 0.05:
            s[2] = s[0]
        mapped = [map_coordinate(r[0], s[0], s[2], d[0], d[2]),
                  map_coordinate(r[1], s[1], s[3], d[1], d[3]),
                  map_coordinate(r[2], s[0], s[2], d[0], d[2]),
                  map_coordinate(r[3], s[1], s[3], d[1], d[3])]
        if any(abs(v) > 32767 for v in mapped):
            continue
        made += 1
        print(" ".join(str(v) for v in r + s + d + mapped))


# The raster operation (its index byte) of each source transfer mode.
COPY_MODES = [0xCC, 0x88, 0x99, 0xBB, 0x33, 0x22, 0x66, 0xDD]


def rop3(index, source, destination):
    """Applies a raster operation bit by bit: the result bit for source bit
    s and destination bit d is the index byte's bit at the position where
    the pattern 0xF0 is clear, 0xCC has s and 0xAA has d."""
    out = 0
    for bit in range(24):
        s = (source >> bit) & 1
        d = (destination >> bit) & 1
        position = next(i for i in range(8)
                        if (0xF0 >> i) & 1 == 0 and (0xCC >> i) & 1 == s and (0xAA >> i) & 1 == d)
        out |= ((index >> position) & 1) << bit
    return out


def copymodes(grey):
    g = int(grey, 16)
    for mode, index in enumerate(COPY_MODES):
        print(mode, "%06x" % rop3(index, 0x000000, g), "%06x" % rop3(index, 0xFFFFFF, g))


if __name__ == "__main__":
    {"tangents": tangents, "maprect": maprect, "copymodes": copymodes}[sys.argv[1]](*sys.argv[2:])
