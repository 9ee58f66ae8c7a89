#!/usr/bin/env python3
"""Reference answers for the drawing tests, from code we did not write.

    gdi_reference.py muldiv FILE      lines "a b c result": checks MulDiv with
                                      exact integer arithmetic
    gdi_reference.py lptodp FILE      lines "wox woy wex wey vox voy vex vey x y ok
                                      dx dy": checks LPtoDP with fractions
    gdi_reference.py write-bmps DIR   BMP files written by PIL (1, 8, 24 and 32
                                      bits, bottom-up, and the same rows stored
                                      top-down), each with NAME.rgb: its pixels
                                      as PIL reads them
    gdi_reference.py read-bmp FILE    FILE.rgb: the pixels PIL reads from FILE

Exits 1 and prints the first differences when a check fails.
"""
import os
import random
import struct
import sys
from fractions import Fraction

INT_MIN, INT_MAX = -(2**31), 2**31 - 1


def round_half_away(q):
    n = abs(q.numerator) * 2 + q.denominator
    r = n // (2 * q.denominator)
    return -r if q < 0 else r


def check_lines(path, check):
    bad = 0
    with open(path) as f:
        for line in f:
            values = [int(v) for v in line.split()]
            problem = check(values)
            if problem:
                bad += 1
                if bad <= 5:
                    print(line.strip(), "->", problem)
    print(f"{path}: {bad} wrong")
    return bad == 0


def check_muldiv(v):
    a, b, c, got = v
    if c == 0:
        want = -1
    else:
        want = round_half_away(Fraction(a * b, c))
        if not INT_MIN <= want <= INT_MAX:
            want = -1
    return None if want == got else f"want {want}"


def check_lptodp(v):
    wox, woy, wex, wey, vox, voy, vex, vey, x, y, ok, dx, dy = v
    want_x = round_half_away(Fraction((x - wox) * vex, wex)) + vox
    want_y = round_half_away(Fraction((y - woy) * vey, wey)) + voy
    fits = all(INT_MIN <= w <= INT_MAX for w in (want_x, want_y))
    if not fits:
        return None if ok == 0 else "should fail"
    if ok != 1:
        return f"failed; want {want_x} {want_y}"
    return None if (dx, dy) == (want_x, want_y) else f"want {want_x} {want_y}"


def write_rgb(image, path):
    with open(path, "wb") as f:
        f.write(image.convert("RGB").tobytes())


def top_down_copy(src, dst):
    """The same image with its rows stored top-down (negative height)."""
    data = bytearray(open(src, "rb").read())
    offset = struct.unpack_from("<I", data, 10)[0]
    width, height = struct.unpack_from("<ii", data, 18)
    bpp = struct.unpack_from("<H", data, 28)[0]
    stride = (width * bpp + 31) // 32 * 4
    rows = [data[offset + i * stride: offset + (i + 1) * stride] for i in range(height)]
    struct.pack_into("<i", data, 22, -height)
    data[offset:offset + stride * height] = b"".join(reversed(rows))
    open(dst, "wb").write(bytes(data))


def write_bmps(folder):
    from PIL import Image
    rnd = random.Random(1234)
    width, height = 13, 7
    made = []
    for name, mode in (("bits1", "1"), ("bits8", "P"), ("grey8", "L"), ("bits24", "RGB"), ("bits32", "RGBA")):
        image = Image.new(mode, (width, height))
        if mode == "P":
            image.putpalette([rnd.randrange(256) for _ in range(256 * 3)])
        for y in range(height):
            for x in range(width):
                if mode in ("1", "P", "L"):
                    image.putpixel((x, y), rnd.randrange(2 if mode == "1" else 256))
                else:
                    image.putpixel((x, y), tuple(rnd.randrange(256) for _ in mode))
        path = os.path.join(folder, name + ".bmp")
        image.save(path)
        made.append(path)
        down = os.path.join(folder, name + "_topdown.bmp")
        top_down_copy(path, down)
        made.append(down)
    for path in made:
        with Image.open(path) as image:
            write_rgb(image, path + ".rgb")
    return True


def main(argv):
    command, path = argv[1], argv[2]
    if command == "muldiv":
        return check_lines(path, check_muldiv)
    if command == "lptodp":
        return check_lines(path, check_lptodp)
    if command == "write-bmps":
        return write_bmps(path)
    if command == "read-bmp":
        from PIL import Image
        with Image.open(path) as image:
            write_rgb(image, path + ".rgb")
        return True
    raise SystemExit(f"unknown command {command}")


if __name__ == "__main__":
    sys.exit(0 if main(sys.argv) else 1)
