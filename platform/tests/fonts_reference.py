"""Outside references for the font tests, from libraries we did not write.

advances FILE SYMBOL: fontTools reads the font file; prints "ascent descent"
  (usWinAscent and usWinDescent at an em of 100 pixels), then one line per
  printable cp1252 code the font maps: "code advance" (the glyph's advance at
  an em of 100 pixels). SYMBOL 1: codes index the font's own map directly.
ink FILE PIXELS TEXT PEN...: PIL draws each character of TEXT without
  antialiasing with its baseline origin at (200 + PEN, 200), the pens given
  one per character (whole-pixel advances are ours to choose; fontTools
  checks them); prints the inked box relative to (200, 200) as "left top
  right bottom" (right and bottom exclusive).
render FILE PIXELS TEXT OUT: PIL draws TEXT with FreeType's own hinting,
  grey levels and advances, black on white, into the PNG file OUT (as wide
  as the text, the em's height and a half).
"""
import sys


def advances(path, symbol):
    from fontTools.ttLib import TTFont

    font = TTFont(path)
    upem = font["head"].unitsPerEm
    os2 = font["OS/2"]
    print(os2.usWinAscent * 100 / upem, os2.usWinDescent * 100 / upem)
    cmap = font.getBestCmap()
    hmtx = font["hmtx"]
    for code in list(range(0x20, 0x7F)) + list(range(0x80, 0x100)):
        if symbol:
            key = code
        else:
            try:
                key = ord(bytes([code]).decode("cp1252"))
            except UnicodeDecodeError:
                continue
        if key not in cmap:
            continue
        print(code, hmtx[cmap[key]][0] * 100 / upem)


def ink(path, pixels, text, pens):
    from PIL import Image, ImageDraw, ImageFont

    font = ImageFont.truetype(path, pixels, layout_engine=ImageFont.Layout.BASIC)
    image = Image.new("1", (800, 400), 1)
    draw = ImageDraw.Draw(image)
    draw.fontmode = "1"
    for char, pen in zip(text, pens):
        draw.text((200 + pen, 200), char, font=font, fill=0, anchor="ls")
    inverted = image.point(lambda v: 255 - v * 255)
    left, top, right, bottom = inverted.getbbox()
    print(left - 200, top - 200, right - 200, bottom - 200)


def render(path, pixels, text, out):
    from PIL import Image, ImageDraw, ImageFont

    font = ImageFont.truetype(path, pixels, layout_engine=ImageFont.Layout.BASIC)
    width = int(font.getlength(text)) + 2
    image = Image.new("L", (width, pixels * 3 // 2), 255)
    ImageDraw.Draw(image).text((1, pixels), text, font=font, fill=0, anchor="ls")
    image.save(out)


if __name__ == "__main__":
    if sys.argv[1] == "advances":
        advances(sys.argv[2], sys.argv[3] == "1")
    elif sys.argv[1] == "ink":
        ink(sys.argv[2], int(sys.argv[3]), sys.argv[4], [int(p) for p in sys.argv[5:]])
    elif sys.argv[1] == "render":
        render(sys.argv[2], int(sys.argv[3]), sys.argv[4], sys.argv[5])
