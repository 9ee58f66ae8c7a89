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
    gdi_reference.py read-ico FILE N  FILE.rgba: the pixels of the N x N image
                                      PIL takes from the .ico FILE (its
                                      deepest of that size), the AND mask's
                                      pixels with alpha 0
    gdi_reference.py rop3 FILE        lines "code p s d result" (hex words):
                                      checks each result bit against the
                                      code's truth table
    gdi_reference.py shapes FILE      lines "poly MODE x y x y ... : ROWS" and
                                      "ellipse l t r b : ROWS", ROWS being
                                      "x0 y0 w h bits" (one 0/1 per pixel,
                                      rows in order): checks pixel-centre
                                      membership (polygons exactly, ellipses
                                      but for boundary pixels)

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


def check_rop3(v):
    code, p, s, d, got = v
    want = 0
    for i in range(32):
        index = ((p >> i) & 1) << 2 | ((s >> i) & 1) << 1 | ((d >> i) & 1)
        want |= ((code >> index) & 1) << i
    return None if want == got else f"want {want:08x}"


def polygon_inside(mode, points, x, y):
    """Whether the centre (x + 1/2, y + 1/2) is inside, by a ray to the left:
    an edge crossed at or left of the centre counts (so a centre on a left
    edge is inside and one on a right edge outside)."""
    count = 0
    n = len(points)
    for i in range(n):
        (x0, y0), (x1, y1) = points[i], points[(i + 1) % n]
        if y0 == y1:
            continue
        direction = 1
        if y0 > y1:
            (x0, y0), (x1, y1) = (x1, y1), (x0, y0)
            direction = -1
        # y0 <= y + 1/2 < y1, doubled
        if not (2 * y0 <= 2 * y + 1 < 2 * y1):
            continue
        # crossing x = x0 + (x1 - x0)(y + 1/2 - y0)/(y1 - y0) <= x + 1/2
        dy = y1 - y0
        if 2 * x0 * dy + (x1 - x0) * (2 * y + 1 - 2 * y0) <= (2 * x + 1) * dy:
            count += direction if mode == 2 else 1
    return count != 0 if mode == 2 else count % 2 == 1


def ellipse_inside(box, x, y):
    """The ellipse inscribed in [l, r - 1] x [t, b - 1] (right and bottom
    excluded), holding the centre (x + 1/2, y + 1/2)."""
    l, t, r, b = box
    # Doubled: semi-axes a = r - 1 - l, c = b - 1 - t; the centre's offset
    # from the ellipse's centre is (px, py).
    a, c = r - 1 - l, b - 1 - t
    if a <= 0 or c <= 0:
        return False
    px = 2 * x + 1 - (l + r - 1)
    py = 2 * y + 1 - (t + b - 1)
    return px * px * c * c + py * py * a * a <= a * a * c * c


def check_shape(line):
    shape, rows = line.split(":")
    words = shape.split()
    x0, y0, w, h, bits = rows.split()
    x0, y0, w, h = int(x0), int(y0), int(w), int(h)
    got = {(x0 + i % w, y0 + i // w) for i, bit in enumerate(bits) if bit == "1"}
    if words[0] == "poly":
        mode = int(words[1])
        values = [int(v) for v in words[2:]]
        points = list(zip(values[0::2], values[1::2]))
        want = {(x, y) for y in range(y0, y0 + h) for x in range(x0, x0 + w)
                if polygon_inside(mode, points, x, y)}
        return None if got == want else f"differs at {sorted(got ^ want)[:5]}"
    box = [int(v) for v in words[1:5]]
    want = {(x, y) for y in range(y0, y0 + h) for x in range(x0, x0 + w) if ellipse_inside(box, x, y)}
    # Allowed: pixels whose 4-neighbourhood holds a pixel of the other kind
    # in the reference (at most one pixel deep at the boundary).
    def boundary(p):
        x, y = p
        around = [(x + 1, y), (x - 1, y), (x, y + 1), (x, y - 1)]
        return any((q in want) != (p in want) for q in around)
    bad = [p for p in got ^ want if not boundary(p)]
    return None if not bad else f"differs inside at {bad[:5]}"


def check_shapes(path):
    bad = 0
    with open(path) as f:
        for line in f:
            problem = check_shape(line)
            if problem:
                bad += 1
                if bad <= 5:
                    print(line.strip()[:200], "->", problem)
    print(f"{path}: {bad} wrong")
    return bad == 0


def main(argv):
    command, path = argv[1], argv[2]
    if command == "muldiv":
        return check_lines(path, check_muldiv)
    if command == "lptodp":
        return check_lines(path, check_lptodp)
    if command == "rop3":
        return check_lines(path, check_rop3)
    if command == "shapes":
        return check_shapes(path)
    if command == "write-bmps":
        return write_bmps(path)
    if command == "read-bmp":
        from PIL import Image
        with Image.open(path) as image:
            write_rgb(image, path + ".rgb")
        return True
    if command == "read-ico":
        from PIL import IcoImagePlugin
        side = int(argv[3])
        with open(path, "rb") as f:
            image = IcoImagePlugin.IcoFile(f).getimage((side, side))
        with open(path + ".rgba", "wb") as f:
            f.write(image.convert("RGBA").tobytes())
        return True
    raise SystemExit(f"unknown command {command}")


if __name__ == "__main__":
    sys.exit(0 if main(sys.argv) else 1)
