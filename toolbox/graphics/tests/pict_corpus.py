#!/usr/bin/env python3
"""Makes the PICT corpus of the picture tests from PNG test images drawn here.

For each picture NAME it writes, in the folder given:
  NAME.pict  the PICT data with its 512-byte file header removed
  NAME.ppm   the pixels as ImageMagick's own PICT reader decodes the file
             (the reference: a reader we did not write)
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


if __name__ == "__main__":
    make(sys.argv[1])
