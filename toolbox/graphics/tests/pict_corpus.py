#!/usr/bin/env python3
"""Makes the PICT corpus of the picture tests from PNG test images drawn here.

For each picture NAME it writes, in the folder given:
  NAME.pict  the PICT data with its 512-byte file header removed
  NAME.ppm   the pixels as ImageMagick's own PICT reader decodes the file
             (the reference: a reader we did not write)
  NAME.rows.ppm  the pixels of the picture's one pixel map as the PackBits
             decoder below, written from the format's published description,
             unpacks its rows (colour-table indexes looked up, or the red,
             green and blue planes of 32-bit pixels)
Pictures: netpbm's ppmtopict (8-bit colour maps, PackBits rows) and
ImageMagick's PICT writer (direct colour, pack type 4 planes).
"""
import os
import subprocess
import sys

from PIL import Image


def image(width, height):
    im = Image.new("RGB", (width, height))
    for y in range(height):
        for x in range(width):
            r = 255 if (x // 5 + y // 4) % 3 == 0 else (x * 7) % 256
            g = (y * 11) % 256
            b = 0 if x % 3 == 0 else ((x + y) * 5) % 256
            im.putpixel((x, y), (r, g, b))
    return im


def unpack_bits(data, size, word=False):
    """PackBits: a flag byte n >= 0 is followed by n + 1 literal units, a
    flag n < 0 (except -128, which does nothing) by one unit repeated 1 - n
    times; the word variant's unit is two bytes."""
    unit = 2 if word else 1
    out, i = bytearray(), 0
    while i < len(data) and len(out) < size:
        n = data[i] - 256 if data[i] > 127 else data[i]
        i += 1
        if n >= 0:
            out += data[i:i + (n + 1) * unit]
            i += (n + 1) * unit
        elif n != -128:
            out += data[i:i + unit] * (1 - n)
            i += unit
    return bytes(out[:size])


class Reader:
    def __init__(self, data):
        self.data, self.at = data, 0

    def take(self, n):
        chunk = self.data[self.at:self.at + n]
        self.at += n
        return chunk

    def word(self):
        return int.from_bytes(self.take(2), "big")


def pixel_map_rows(pict):
    """The pixels (rows of (r, g, b)) of the version-2 picture's first
    PackBitsRect or DirectBitsRect."""
    r = Reader(pict)
    r.take(10)
    assert r.word() == 0x0011 and r.word() == 0x02FF
    while True:
        if r.at % 2:
            r.take(1)
        op = r.word()
        if op == 0x0C00:
            r.take(24)
        elif op == 0x001E:
            pass
        elif op == 0x0001:
            r.take(r.word() - 2)
        elif op in (0x0098, 0x009A):
            break
        else:
            raise ValueError("opcode %04x" % op)
    if op == 0x009A:
        r.take(4)
    row_bytes = r.word() & 0x3FFF
    top, left, bottom, right = (r.word() for _ in range(4))
    r.take(2)
    pack_type = r.word()
    r.take(12)
    r.take(2)
    pixel_size, components = r.word(), r.word()
    r.take(14)
    table = {}
    if pixel_size <= 8:
        r.take(6)
        for _ in range(r.word() + 1):
            value, red, green, blue = (r.word() for _ in range(4))
            table[value] = (red >> 8, green >> 8, blue >> 8)
    r.take(18)
    width, height = right - left, bottom - top
    rows = []
    for _ in range(height):
        count = r.take(1)[0] if row_bytes < 251 else r.word()
        row = unpack_bits(r.take(count), row_bytes)
        if pixel_size == 8:
            rows.append([table[row[x]] for x in range(width)])
        else:
            skip = width if components == 4 else 0
            rows.append([(row[skip + x], row[skip + width + x], row[skip + 2 * width + x])
                         for x in range(width)])
    return width, height, rows


def write_ppm(path, width, height, rows):
    with open(path, "wb") as f:
        f.write(b"P6\n%d %d\n255\n" % (width, height))
        for row in rows:
            for pixel in row:
                f.write(bytes(pixel))


def run(command, **kwargs):
    subprocess.run(command, check=True, **kwargs)


def make(folder):
    pictures = {}
    direct = image(61, 37)
    direct.save(os.path.join(folder, "direct.png"))
    run(["convert", os.path.join(folder, "direct.png"), "PICT:" + os.path.join(folder, "magick_direct.full")])
    pictures["magick_direct"] = "magick_direct.full"
    mapped = image(45, 29).quantize(200).convert("RGB")
    mapped.save(os.path.join(folder, "mapped.ppm"))
    with open(os.path.join(folder, "mapped.ppm"), "rb") as source, \
            open(os.path.join(folder, "ppmtopict_8bit.full"), "wb") as out:
        run(["ppmtopict"], stdin=source, stdout=out, stderr=subprocess.DEVNULL)
    pictures["ppmtopict_8bit"] = "ppmtopict_8bit.full"
    for name, full in pictures.items():
        full = os.path.join(folder, full)
        with open(full, "rb") as f:
            data = f.read()[512:]
        with open(os.path.join(folder, name + ".pict"), "wb") as f:
            f.write(data)
        run(["convert", full, os.path.join(folder, name + ".ppm")])
        write_ppm(os.path.join(folder, name + ".rows.ppm"), *pixel_map_rows(data))


if __name__ == "__main__":
    make(sys.argv[1])
