#!/usr/bin/python3
"""Draws the splash pictures' PNG sources (with --draw) and turns the PNG
sources into the SBITMAP bitmap files beside QXRSRC.rc: 301-303 as 8-bit
files for displays of more than 16 colours, 311-313 as 4-bit files in the
16 VGA colours.  Needs PIL (Debian's python3-pil)."""
import os
import struct
import sys

from PIL import Image, ImageDraw

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.dirname(HERE)
NAMES = {301: "splash_corner", 302: "splash_banner", 303: "splash_product"}
VGA = [(0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0), (0, 0, 128), (128, 0, 128),
       (0, 128, 128), (192, 192, 192), (128, 128, 128), (255, 0, 0), (0, 255, 0),
       (255, 255, 0), (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255)]


def draw_sources():
    corner = Image.new("RGB", (150, 44), "white")
    d = ImageDraw.Draw(corner)
    for x in range(150):
        shade = 255 - x * 120 // 150
        d.line([(x, 0), (x, 43 - x // 8)], fill=(0, shade // 2, shade))
    corner.save(os.path.join(HERE, "splash_corner.png"))

    banner = Image.new("RGB", (230, 30), "white")
    d = ImageDraw.Draw(banner)
    d.rectangle([0, 0, 229, 29], fill=(250, 250, 240), outline=(0, 64, 128))
    d.text((10, 9), "QUINDORAL PRO  4.0", fill=(128, 0, 0))
    banner.save(os.path.join(HERE, "splash_banner.png"))

    product = Image.new("RGB", (96, 110), "white")
    d = ImageDraw.Draw(product)
    for i, colour in enumerate([(0, 96, 160), (0, 128, 96), (192, 128, 0)]):
        top = 10 + i * 30
        d.ellipse([12, top, 84, top + 24], fill=colour, outline=(0, 0, 0))
        d.rectangle([12, top + 12, 84, top + 30], fill=colour)
        d.ellipse([12, top + 18, 84, top + 42], fill=colour, outline=(0, 0, 0))
    product.save(os.path.join(HERE, "splash_product.png"))


def bitmap_file(image, bits):
    """A bottom-up BI_RGB bitmap file of a P-mode image at 4 or 8 bits."""
    palette = image.getpalette()[: 3 * (1 << bits)]
    palette += [0] * (3 * (1 << bits) - len(palette))
    width, height = image.size
    stride = (width * bits + 31) // 32 * 4
    pixels = image.load()
    rows = bytearray()
    for y in range(height - 1, -1, -1):
        row = bytearray(stride)
        for x in range(width):
            v = pixels[x, y]
            if bits == 8:
                row[x] = v
            else:
                row[x // 2] |= v << (4 if x % 2 == 0 else 0)
        rows += row
    table = b"".join(bytes([palette[3 * i + 2], palette[3 * i + 1], palette[3 * i], 0])
                     for i in range(1 << bits))
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, bits, 0, len(rows), 2835, 2835,
                       1 << bits, 0)
    offset = 14 + len(info) + len(table)
    head = struct.pack("<2sIHHI", b"BM", offset + len(rows), 0, 0, offset)
    return head + info + table + rows


def main():
    if "--draw" in sys.argv:
        draw_sources()
    vga = Image.new("P", (1, 1))
    vga.putpalette([c for rgb in VGA for c in rgb] + [0] * (3 * 240))
    for id_, name in NAMES.items():
        source = Image.open(os.path.join(HERE, name + ".png")).convert("RGB")
        large = source.quantize(colors=256, method=Image.Quantize.MEDIANCUT)
        small = source.quantize(palette=vga, dither=Image.Dither.NONE)
        with open(os.path.join(OUT, "splash_%d.bmp" % id_), "wb") as f:
            f.write(bitmap_file(large, 8))
        with open(os.path.join(OUT, "splash_%d.bmp" % (id_ + 10)), "wb") as f:
            f.write(bitmap_file(small, 4))


if __name__ == "__main__":
    main()
