#!/usr/bin/env python3
"""Reference answers for the pen and line tests, from the drawing model's own
definitions and code we did not write (PIL's BMP reader).

    line_reference.py pattern-dibs FILE   lines "PATH FORE BACK PATTERN" (hex:
                                          RRGGBB, RRGGBB, 16 digits, row 0
                                          first): PIL opens the BMP file at
                                          PATH as the 8 x 8 pattern, set bits
                                          in FORE, clear bits in BACK
    line_reference.py swept FILE          lines "X1 Y1 X2 Y2 W T : x,y x,y ...":
                                          the pixels a W x T pen drew from
                                          (X1, Y1) to (X2, Y2) are those whose
                                          centres lie in the swept polygon
    line_reference.py modes FILE          lines "MODE SW SB CW CB": what pen
                                          MODE drew where a set (S) or clear
                                          (C) pattern bit met a white (W) or
                                          black (B) destination, each W or B;
                                          checked against the binary raster
                                          operations' truth tables and the
                                          modes' meanings

Exits 1 and prints the first differences when a check fails.
"""
import math
import sys
from fractions import Fraction


def fail(problems):
    for p in problems[:20]:
        print(p)
    print(f"{len(problems)} differences")
    sys.exit(1)


# ---- Pattern brushes ----------------------------------------------------------

def check_pattern_dibs(path):
    from PIL import Image
    problems = []
    count = 0
    with open(path) as f:
        for line in f:
            bmp, fore, back, pattern = line.split()
            fore = tuple(bytes.fromhex(fore))
            back = tuple(bytes.fromhex(back))
            rows = bytes.fromhex(pattern)
            image = Image.open(bmp).convert("RGB")
            if image.size != (8, 8):
                problems.append(f"{bmp}: size {image.size}")
                continue
            for y in range(8):
                for x in range(8):
                    want = fore if rows[y] >> (7 - x) & 1 else back
                    got = image.getpixel((x, y))
                    if got != want:
                        problems.append(f"{bmp}: ({x}, {y}) is {got}, not {want}")
            count += 1
    if problems:
        fail(problems)
    print(f"{count} pattern DIBs read as their patterns")


# ---- Swept lines ---------------------------------------------------------------

def swept_corners(x1, y1, x2, y2, w, t):
    """The corners of the polygon a w x t pen sweeps, as the drawing model
    defines them: L is the end with the smaller h (on a vertical line, the
    smaller v)."""
    (lh, lv), (rh, rv) = (x1, y1), (x2, y2)
    if rh < lh or (rh == lh and rv < lv):
        (lh, lv), (rh, rv) = (rh, rv), (lh, lv)
    if lh == rh:
        return [(lh, lv), (lh + w, lv), (rh + w, rv + t), (rh, rv + t)]
    if lv == rv:
        return [(lh, lv), (rh + w, rv), (rh + w, rv + t), (lh, lv + t)]
    if rv > lv:  # R lower than L
        return [(lh, lv + t), (lh, lv), (lh + w, lv), (rh + w, rv), (rh + w, rv + t),
                (rh, rv + t)]
    return [(lh + w, lv + t), (lh, lv + t), (lh, lv), (rh, rv), (rh + w, rv),
            (rh + w, rv + t)]


def inside_pixels(corners):
    """Pixels whose centres lie inside the polygon (alternate rule): on each
    row the crossings of the centre line with the edges, a centre on a left
    edge inside, on a right edge outside."""
    ys = [y for _, y in corners]
    pixels = set()
    n = len(corners)
    for row in range(min(ys), max(ys)):
        yc = Fraction(2 * row + 1, 2)
        xs = []
        for i in range(n):
            (ax, ay), (bx, by) = corners[i], corners[(i + 1) % n]
            if ay == by or not (min(ay, by) <= yc < max(ay, by)):
                continue
            xs.append(ax + (yc - ay) * Fraction(bx - ax, by - ay))
        xs.sort()
        for left, right in zip(xs[0::2], xs[1::2]):
            # the centres x + 1/2 with left <= x + 1/2 < right
            half = Fraction(1, 2)
            for x in range(math.ceil(left - half), math.ceil(right - half)):
                pixels.add((x, row))
    return pixels


def check_swept(path):
    problems = []
    count = 0
    with open(path) as f:
        for line in f:
            head, _, drawn = line.partition(":")
            x1, y1, x2, y2, w, t = map(int, head.split())
            got = {tuple(map(int, p.split(","))) for p in drawn.split()}
            want = inside_pixels(swept_corners(x1, y1, x2, y2, w, t))
            if got != want:
                problems.append(f"{head.strip()}: drawn but outside {sorted(got - want)[:6]}, "
                                f"inside but not drawn {sorted(want - got)[:6]}")
            count += 1
    if problems:
        fail(problems)
    print(f"{count} swept lines fill exactly their polygons")


# ---- Transfer modes -------------------------------------------------------------

# The pattern modes and the binary raster operation each gives the context.
MODE_ROP2 = {8: 13, 9: 9, 10: 10, 11: 12, 12: 4, 13: 3, 14: 7, 15: 15}
NO_OPERATION = 11

# The meaning of each mode in black and white: what a set and a clear
# pattern bit do to the destination ("black", "white", "keep", "invert").
MEANINGS = {
    8: ("black", "white"),    # pattern copy
    9: ("black", "keep"),     # pattern or: set bits darken
    10: ("invert", "keep"),   # pattern exclusive-or
    11: ("white", "keep"),    # pattern clear: set bits whiten
    12: ("white", "black"),   # inverted pattern copy
    13: ("keep", "black"),    # inverted pattern or
    14: ("keep", "invert"),   # inverted pattern exclusive-or
    15: ("keep", "white"),    # inverted pattern clear
}


def rop2(code, pen, dest):
    """Result bit of R2 code (1 to 16) for pen and destination bits: the
    code less 1 is the truth table, bit (pen << 1 | dest) the result."""
    return (code - 1) >> (pen << 1 | dest) & 1


def apply(meaning, dest):
    return {"black": 0, "white": 1, "keep": dest, "invert": 1 - dest}[meaning]


def check_modes(path):
    problems = []
    count = 0
    with open(path) as f:
        for line in f:
            mode, *cells = line.split()
            mode = int(mode)
            code = MODE_ROP2.get(mode, NO_OPERATION)
            meaning = MEANINGS.get(mode, ("keep", "keep"))
            # A set pattern bit is drawn black: all zero bits.
            for cell, (pen, dest) in zip(cells, [(0, 1), (0, 0), (1, 1), (1, 0)]):
                derived = rop2(code, pen, dest)
                meant = apply(meaning[pen], dest)
                drawn = 1 if cell == "W" else 0
                where = f"mode {mode}, {'set' if pen == 0 else 'clear'} bit on " \
                        f"{'white' if dest else 'black'}"
                if derived != meant:
                    problems.append(f"{where}: R2 code {code} gives {derived}, the mode means {meant}")
                if drawn != derived:
                    problems.append(f"{where}: drawn {drawn}, R2 code {code} gives {derived}")
            count += 1
    if problems:
        fail(problems)
    print(f"{count} pen modes agree with their raster operations and meanings")


def main():
    commands = {"pattern-dibs": check_pattern_dibs, "swept": check_swept, "modes": check_modes}
    if len(sys.argv) != 3 or sys.argv[1] not in commands:
        print(__doc__)
        sys.exit(2)
    commands[sys.argv[1]](sys.argv[2])


if __name__ == "__main__":
    main()
