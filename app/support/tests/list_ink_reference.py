#!/usr/bin/env python3
"""Where the text of a list's rows should fall, rendered by PIL's FreeType
over the Liberation Sans files, against a capture of the drawn list.

usage: list_ink_reference.py CAPTURE.png < ROWS

ROWS, tab-separated lines:

    F  size ox oy baselineOffset
       (the font's size in pixels to the em, the list window's origin in
       the capture)
    C  x width right            one per text column of a columns list
    R  top bottom left right bold indent cell...
       (a row's rectangle in the list window, whether it is bold, its
       indentation level, its cells' texts in hex: one for a plain list)

The rules: a row's text starts at its left edge plus 10 pixels a level of
indentation; a plain row's text at left + 4, a column's at left + its x or,
right-aligned, ending at left + x + width (the text's width taken away);
all on the baseline bottom - baselineOffset. Each text's ink box (pixels at
least a quarter inked) is compared with the capture's dark pixels inside
the row and the column (each character placed at the whole-pixel advances
of those before it, as a screen font lays text out); the two agree when no side differs by more than
one pixel. Prints "checked N, M differ" and exits 0 when every box agrees.
"""
import sys

from PIL import Image, ImageDraw, ImageFont

FONTS = "/usr/share/fonts/truetype/liberation2/LiberationSans-%s.ttf"
TEXT_INSET = 4
INDENT_STEP = 10
INK = 64  # of 255: a PIL pixel counts as ink from a quarter on
DARK = 160  # a captured pixel counts as ink below this grey level
SLACK = 1


# Advances are the outlines' own: measured on a face of 2048 pixels to the
# em (one pixel a font unit), scaled to the size and rounded.
OUTLINE_EM = 2048
OUTLINES = {}


def advance(font, c):
    path, size = font.path, font.size
    if path not in OUTLINES:
        OUTLINES[path] = ImageFont.truetype(path, OUTLINE_EM)
    return int(OUTLINES[path].getlength(c) * size / OUTLINE_EM + 0.5)


def text_width(font, text):
    return sum(advance(font, c) for c in text)


def ink_box(font, text, x, y, size):
    """Each character at the whole-pixel advance of those before it, as a
    screen font's text is laid out."""
    mask = Image.new("L", size, 0)
    draw = ImageDraw.Draw(mask)
    for c in text:
        draw.text((x, y), c, font=font, fill=255, anchor="ls")
        x += advance(font, c)
    return mask.point(lambda v: 255 if v >= INK else 0).getbbox()


def captured_box(grey, area):
    region = grey.crop(area).point(lambda v: 255 if v < DARK else 0)
    box = region.getbbox()
    if box is None:
        return None
    return (box[0] + area[0], box[1] + area[1], box[2] + area[0], box[3] + area[1])


def main():
    capture = Image.open(sys.argv[1]).convert("L")
    size = None
    columns = []
    checked = differ = 0
    for line in sys.stdin:
        f = line.rstrip("\n").split("\t")
        if f[0] == "F":
            px, ox, oy, offset = (int(v) for v in f[1:5])
            fonts = [ImageFont.truetype(FONTS % face, px) for face in ("Regular", "Bold")]
            size = capture.size
        elif f[0] == "C":
            columns.append(tuple(int(v) for v in f[1:4]))
        elif f[0] == "R":
            top, bottom, left, right, bold, indent = (int(v) for v in f[1:7])
            texts = [bytes.fromhex(h).decode("cp1252") for h in f[7:]]
            font = fonts[bold]
            start = left + INDENT_STEP * indent
            baseline = bottom - offset
            places = []
            if columns:
                for (x, width, right_aligned), text in zip(columns, texts):
                    at = start + x
                    if right_aligned:
                        at = start + x + width - text_width(font, text)
                    places.append((text, at, (start + x, start + x + width)))
            else:
                places.append((texts[0], start + TEXT_INSET, (left, right)))
            for text, at, (lo, hi) in places:
                if not text.strip():
                    continue
                checked += 1
                want = ink_box(font, text, at + ox, baseline + oy, size)
                area = (max(lo, left) + ox, top + oy, min(hi, right) + ox, bottom + oy)
                got = captured_box(capture, area)
                agree = (want is not None and got is not None
                         and all(abs(a - b) <= SLACK for a, b in zip(want, got)))
                if not agree:
                    differ += 1
                    if differ <= 10:
                        print("differs:", repr(text), "row top", top, "want", want, "drawn", got)
    print(f"checked {checked}, {differ} differ")
    return 1 if differ or not checked else 0


if __name__ == "__main__":
    sys.exit(main())
