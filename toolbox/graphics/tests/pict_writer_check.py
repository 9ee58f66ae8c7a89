#!/usr/bin/env python3
"""Outside checks of the PICT writer's pieces.

  packbits FILE   FILE holds records of (row length, row, packed length,
                  packed row), lengths 32-bit little-endian; every packed row
                  is unpacked by the PackBits decoder of pict_corpus.py
                  (written from the format's description) and compared with
                  its row. Prints "ok" or the first record that differs.
  dib FOLDER      PIL draws test images and saves them as BMP; each packed DIB
                  (the 14-byte file header removed) goes to NAME.dib and PIL's
                  own pixels to NAME.ppm. NAME: rgb24 (24 bits), pal8 (an
                  8-bit palette image).
"""
import os
import struct
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from pict_corpus import image, unpack_bits, write_ppm  # noqa: E402


def packbits(path):
    data = open(path, "rb").read()
    at, record = 0, 0
    while at < len(data):
        (n,) = struct.unpack_from("<I", data, at)
        row = data[at + 4:at + 4 + n]
        at += 4 + n
        (m,) = struct.unpack_from("<I", data, at)
        packed = data[at + 4:at + 4 + m]
        at += 4 + m
        if unpack_bits(packed, n) != row:
            print("record %d differs" % record)
            return
        record += 1
    print("ok")


def dib(folder):
    pictures = {"rgb24": image(53, 21), "pal8": image(37, 19).quantize(100)}
    for name, im in pictures.items():
        bmp = os.path.join(folder, name + ".bmp")
        im.save(bmp)
        with open(bmp, "rb") as f, open(os.path.join(folder, name + ".dib"), "wb") as out:
            out.write(f.read()[14:])
        rgb = im.convert("RGB")
        rows = [[rgb.getpixel((x, y)) for x in range(rgb.width)] for y in range(rgb.height)]
        write_ppm(os.path.join(folder, name + ".ppm"), rgb.width, rgb.height, rows)
    print("ok")


if __name__ == "__main__":
    {"packbits": packbits, "dib": dib}[sys.argv[1]](sys.argv[2])
