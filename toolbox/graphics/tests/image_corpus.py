#!/usr/bin/python3
"""Makes the GIF and JPEG files the image picture tests and fuzz targets
start from, with outside writers only: PIL, ImageMagick (convert), giflib's
giftool and libjpeg-turbo's cjpeg. The files are kept in the source tree
(toolbox/graphics/tests/corpus/); run this again only to remake them.

    image_corpus.py FOLDER
"""
import io
import os
import subprocess
import sys

from PIL import Image, ImageDraw


def gif_parts(data):
    """Offset of the first image descriptor (after the screen descriptor,
    the global table and any extensions)."""
    at = 13
    if data[10] & 0x80:
        at += 3 * (2 << (data[10] & 7))
    while data[at] == 0x21:
        at += 2
        while data[at]:
            at += data[at] + 1
        at += 1
    assert data[at] == 0x2C
    return at


def pattern(width, height, colours):
    """A palette image of stripes, a disc and a diagonal: every value used."""
    im = Image.new("P", (width, height))
    palette = []
    for i in range(colours):
        palette += [(i * 53) % 256, (i * 97 + 40) % 256, (255 - i * 31) % 256]
    im.putpalette(palette)
    draw = ImageDraw.Draw(im)
    for x in range(width):
        draw.line([(x, 0), (x, height)], fill=(x // 3) % colours)
    draw.ellipse([width // 4, height // 4, 3 * width // 4, 3 * height // 4], fill=colours - 1)
    draw.line([(0, 0), (width, height)], fill=1)
    return im


def save_gif(im, path, **options):
    buf = io.BytesIO()
    im.save(buf, "GIF", optimize=False, **options)
    with open(path, "wb") as f:
        f.write(buf.getvalue())
    return buf.getvalue()


def main(folder):
    os.makedirs(folder, exist_ok=True)
    out = lambda name: os.path.join(folder, name)

    # Plain and interlaced twins: the interlaced one made by giftool.
    save_gif(pattern(37, 29, 40), out("plain.gif"), interlace=False)
    giftool = lambda args, name: subprocess.run(
        ["giftool"] + args, stdin=open(out("plain.gif"), "rb"), stdout=open(out(name), "wb"),
        check=True)
    giftool(["-i", "1"], "interlaced.gif")

    # The image flags with only the sort flag set.
    data = bytearray(open(out("plain.gif"), "rb").read())
    data[gif_parts(data) + 9] = 0x20
    open(out("sort_flag.gif"), "wb").write(data)

    # One bit a pixel and no colour table at all: the global table cut out.
    im = Image.new("P", (19, 11), 1)
    im.putpalette([0, 0, 0, 255, 255, 255])
    draw = ImageDraw.Draw(im)
    draw.rectangle([3, 2, 9, 7], fill=0)
    draw.line([(0, 10), (18, 0)], fill=0)
    data = bytearray(save_gif(im, out("no_table.gif"), interlace=False))
    table = 3 * (2 << (data[10] & 7)) if data[10] & 0x80 else 0
    data[10] &= 0x7F
    del data[13:13 + table]
    open(out("no_table.gif"), "wb").write(data)

    # Five pixels wide (row bytes 6, rows unpacked), values 0..3 only.
    save_gif(pattern(5, 9, 4), out("narrow.gif"), interlace=False)

    # A second frame with a palette of its own (a local table).
    first, second = pattern(24, 16, 8), pattern(24, 16, 8).rotate(180)
    second.putpalette([255 - v for v in first.getpalette()[:24]])
    first.save(out("local_table.gif"), save_all=True, append_images=[second], optimize=False,
               interlace=False, duration=50)

    # An animation of frames at their own offsets (ImageMagick's optimized
    # layers), and a gradient quantized by ImageMagick.
    subprocess.run(["convert", "-size", "40x30", "xc:white",
                    "(", "+clone", "-fill", "red", "-draw", "rectangle 4,4 20,18", ")",
                    "(", "+clone", "-fill", "blue", "-draw", "circle 24,16 32,16", ")",
                    "(", "+clone", "-fill", "green", "-draw", "rectangle 10,10 36,14", ")",
                    "-set", "delay", "10", "-layers", "optimize", out("animated.gif")],
                   check=True)
    subprocess.run(["convert", "-size", "64x48", "gradient:yellow-navy", "-colors", "64",
                    "+dither", out("magick.gif")], check=True)

    # JPEG: cjpeg of one colour picture, in its several forms.
    src = Image.new("RGB", (96, 64))
    d = ImageDraw.Draw(src)
    for y in range(64):
        d.line([(0, y), (95, y)], fill=(y * 4, 255 - y * 3, (y * 7) % 256))
    d.ellipse([20, 10, 70, 55], fill=(250, 200, 30))
    d.rectangle([60, 30, 90, 60], fill=(20, 90, 200))
    d.text((4, 4), "JPEG", fill=(0, 0, 0))
    src.save(out("source.ppm"))
    cjpeg = lambda args, name: subprocess.run(
        ["cjpeg"] + args + ["-outfile", out(name), out("source.ppm")], check=True)
    cjpeg([], "colour.jpg")
    cjpeg(["-grayscale"], "grey.jpg")
    cjpeg(["-progressive"], "progressive.jpg")
    cjpeg(["-restart", "1"], "restart.jpg")
    whole = open(out("colour.jpg"), "rb").read()
    open(out("truncated.jpg"), "wb").write(whole[:len(whole) * 3 // 5])
    os.remove(out("source.ppm"))


if __name__ == "__main__":
    main(sys.argv[1])
