#!/usr/bin/env python3
"""Texts shortened with an ellipsis to fit a width, measured by PIL over the
Liberation Sans file at 13 pixels to the em, each character's advance
rounded to whole pixels. Each input line: the width, a tab, the text in
hex; each output line: the shortened text in hex.

The rule: while the text is wider than the room, the first time the width
of "..." is taken from the room; then, with n the length and m = n // 2
raised by one when odd, the character at position m - 1 (from 1) goes (the
first one when that is none). When any character went, "..." is put before
position n // 2 (from 1) of what is left, at the front of a text of fewer
than two characters; and when nothing is left, the text is "..." cut to
what fits in the whole width."""
import functools
import sys

from PIL import ImageFont

FONT = ImageFont.truetype("/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf", 13)


@functools.lru_cache(maxsize=None)
def advance(c):
    return int(FONT.getlength(c) + 0.5)


def width(text):
    return sum(advance(c) for c in text)


def shorten(text, room):
    whole = room
    cut = False
    while text and width(text) > room:
        if not cut:
            room -= width("...")
            cut = True
            continue
        n = len(text)
        m = n // 2
        if m % 2:
            m += 1
        gone = max(m - 1, 1)
        text = text[: gone - 1] + text[gone:]
    if not cut:
        return text
    if not text:
        dots = "..."
        while dots and width(dots) > whole:
            dots = dots[:-1]
        return dots
    at = max(len(text) // 2 - 1, 0)
    return text[:at] + "..." + text[at:]


for line in sys.stdin:
    if not line.strip():
        continue
    room, hexed = (line.rstrip("\n").split("\t") + [""])[:2]
    text = bytes.fromhex(hexed).decode("cp1252")
    print(shorten(text, int(room)).encode("cp1252").hex())
