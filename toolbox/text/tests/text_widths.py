"""Width tables of styled text, modelled from a TrueType file's advances.

Usage: text_widths.py FONT_FILE TABLES_FILE

TABLES_FILE holds one table per line: "style points w0 ... w255", the
whole-pixel widths of the 256 Macintosh codes on a window port (a
font of n points is n pixels high there). Styles:
plain, smallcaps (a character with a capital form takes the capital's width
at size - size/4), superscript and subscript (the half size: size/2 + 1
below 16 points, else size/2), allcaps and lowercase (the width of the
character's capital or lower-case form). Characters are read through
Python's mac_roman codec; codes below 32, the currency sign 0xDB and
characters Windows ANSI lacks are left out. Every table must equal the
model within one pixel per character; each difference is named.
"""
import sys

from fontTools.ttLib import TTFont


def main():
    font = TTFont(sys.argv[1])
    units = font["head"].unitsPerEm
    cmap = font.getBestCmap()
    advances = font["hmtx"].metrics

    def pixels(char, points):
        glyph = cmap.get(ord(char))
        if glyph is None:
            return None
        # A window port's font is as many pixels high as it has points.
        return max(1, int(advances[glyph][0] * points / units + 0.5))

    def half(points):
        return points // 2 + 1 if points < 16 else points // 2

    def windows(char):
        try:
            char.encode("cp1252")
            return True
        except UnicodeEncodeError:
            return False

    def single(text):
        return text if len(text) == 1 and windows(text) else None

    def model(style, points, code):
        char = bytes([code]).decode("mac_roman")
        if code < 32 or code == 0xDB or not windows(char):
            return None
        if style == "plain":
            return pixels(char, points)
        if style in ("superscript", "subscript"):
            return pixels(char, half(points))
        if style == "smallcaps":
            upper = single(char.upper())
            if upper and upper != char:
                return pixels(upper, max(1, points - points // 4))
            return pixels(char, points)
        if style == "allcaps":
            return pixels(single(char.upper()) or char, points)
        if style == "lowercase":
            return pixels(single(char.lower()) or char, points)
        raise ValueError(style)

    compared = off_by_one = 0
    failed = False
    with open(sys.argv[2]) as tables:
        for line in tables:
            fields = line.split()
            style, points, ours = fields[0], int(fields[1]), [int(w) for w in fields[2:]]
            for code in range(256):
                expected = model(style, points, code)
                if expected is None:
                    continue
                compared += 1
                difference = ours[code] - expected
                if difference:
                    print(f"{style} {points} 0x{code:02X}: ours {ours[code]}, model {expected}")
                if abs(difference) == 1:
                    off_by_one += 1
                elif difference:
                    failed = True
    print(f"{compared} widths compared, {off_by_one} one pixel apart")
    return 1 if failed or compared == 0 else 0


if __name__ == "__main__":
    sys.exit(main())
