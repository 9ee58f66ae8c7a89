#!/ usr / bin / env python3
"""Writes the swatch menus' and tool buttons' art from the tables below:
swatches.rc (the pattern list "PAT#128": 64 patterns of 8 rows, the high bit
of each row byte its left pixel, a set bit drawn in the foreground colour)
and the bitmaps 280 and 281 (the first two pattern items: none and solid;
10 x 10, monochrome), 350 (the tool panel's strip: 20 x 17 cells, 8 colour,
9 pattern and 10 line width buttons, 0 to 7 the layout tools, 11 to 15 the bottom row's zoom out, zoom
in, hide and show the status area and part labels, 17 the no-pattern
sample) and 380
(the status area's strip: 7 x 17 cells, 0 the drop-down arrow). Run from
helpers/resources:
    python3 art/make_swatch_art.py
'#' is black, '.' white, 'm' magenta (the strips' mask: drawn transparent),
and 'r', 'g', 'b', 'y', '+' red, green, blue, yellow and grey."""
import os
import struct
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import make_list_bitmaps  # noqa: E402  (its 24-bit writer)


def rows(*values):
    return list(values)


def shifted(first, step):
    """A diagonal: each row the one above moved one bit by step."""
    out, v = [], first
    for _ in range(8):
        out.append(v)
        v = ((v >> step) | (v << (8 - step))) & 0xFF if step > 0 else ((v << -step) | (v >> (8 + step))) & 0xFF
    return out


PATTERNS = [
    [0x00] * 8,                                   # 1 none (transparent)
    [0xFF] * 8,                                   # 2 solid
    [0x88, 0x00, 0x22, 0x00] * 2,                 # 3 sparse dots
    [0x88, 0x22] * 4,                             # 4 light grey
    [0xAA, 0x55] * 4,                             # 5 grey
    [0x77, 0xDD] * 4,                             # 6 dark grey
    [0xEE, 0xFF, 0xBB, 0xFF] * 2,                 # 7 nearly solid
    [0x80, 0x00, 0x08, 0x00] * 2,                 # 8 fine dots
    [0xFF, 0x00] * 4,                             # 9 horizontal lines
    [0xFF, 0x00, 0x00, 0x00] * 2,                 # 10 horizontal, sparse
    [0xFF, 0xFF, 0x00, 0x00] * 2,                 # 11 horizontal, wide
    [0xFF] + [0x00] * 7,                          # 12 horizontal, one row
    [0xAA] * 8,                                   # 13 vertical lines
    [0x88] * 8,                                   # 14 vertical, sparse
    [0xCC] * 8,                                   # 15 vertical, wide
    [0x80] * 8,                                   # 16 vertical, one column
    shifted(0x80, 1),                             # 17 diagonal down
    shifted(0x01, -1),                            # 18 diagonal up
    shifted(0x88, 1),                             # 19 diagonals down, close
    shifted(0x11, -1),                            # 20 diagonals up, close
    shifted(0xC0, 1),                             # 21 diagonal down, wide
    shifted(0x03, -1),                            # 22 diagonal up, wide
    shifted(0xCC, 1),                             # 23 diagonals down, wide close
    shifted(0x33, -1),                            # 24 diagonals up, wide close
    [0xFF, 0x80, 0x80, 0x80] * 2,                 # 25 small grid
    [0xFF] + [0x80] * 7,                          # 26 grid
    [0xFF, 0x88, 0x88, 0x88] * 2,                 # 27 fine grid
    [0x81, 0x42, 0x24, 0x18, 0x18, 0x24, 0x42, 0x81],  # 28 crosses
    [0x82, 0x44, 0x28, 0x10, 0x28, 0x44, 0x82, 0x01],  # 29 diagonal grid
    [0xF0] * 4 + [0x0F] * 4,                      # 30 large checks
    [0xCC, 0xCC, 0x33, 0x33] * 2,                 # 31 checks
    [0xAA, 0x55, 0xAA, 0x55, 0x55, 0xAA, 0x55, 0xAA],  # 32 woven grey
    [0xFF, 0x80, 0x80, 0x80, 0xFF, 0x08, 0x08, 0x08],  # 33 bricks
    [0xFF, 0x01, 0x01, 0x01, 0xFF, 0x10, 0x10, 0x10],  # 34 bricks, other way
    [0x80, 0x41, 0x22, 0x14, 0x08, 0x10, 0x20, 0x40],  # 35 zig-zag
    [0x08, 0x1C, 0x22, 0xC1, 0x80, 0x01, 0x02, 0x04],  # 36 scales
    [0x00, 0x66, 0x66, 0x00, 0x00, 0x66, 0x66, 0x00],  # 37 squares
    [0x00, 0x18, 0x3C, 0x7E, 0x7E, 0x3C, 0x18, 0x00],  # 38 diamonds
    [0x10, 0x38, 0x7C, 0xFE, 0x7C, 0x38, 0x10, 0x00],  # 39 large diamonds
    [0x00, 0x3C, 0x42, 0x42, 0x42, 0x42, 0x3C, 0x00],  # 40 rings
    [0x18, 0x18, 0x18, 0xFF, 0xFF, 0x18, 0x18, 0x18],  # 41 plus signs
    [0xC0, 0xC0, 0x00, 0x00, 0x0C, 0x0C, 0x00, 0x00],  # 42 spots
    [0xF8, 0x74, 0x22, 0x47, 0x8F, 0x17, 0x22, 0x71],  # 43 weave
    [0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80][::-1],  # 44 single diagonal
    [0x55, 0x00] * 4,                             # 45 dotted rows
    [0x55, 0xFF] * 4,                             # 46 dark dotted rows
    [0xAA, 0x00, 0x00, 0x00] * 2,                 # 47 sparse dotted rows
    [0x88, 0x00] * 4,                             # 48 fine grid of dots
    [0xEE, 0xDD, 0xBB, 0x77] * 2,                 # 49 dark diagonal up
    [0x77, 0xBB, 0xDD, 0xEE] * 2,                 # 50 dark diagonal down
    [0x00, 0xFF, 0xFF, 0x00] * 2,                 # 51 thick stripes
    [0x3C] * 8,                                   # 52 thick columns
    [0x0F, 0x1E, 0x3C, 0x78, 0xF0, 0xE1, 0xC3, 0x87],  # 53 wide diagonal down
    [0xF0, 0x78, 0x3C, 0x1E, 0x0F, 0x87, 0xC3, 0xE1],  # 54 wide diagonal up
    [0x80, 0x80, 0x41, 0x3E, 0x08, 0x08, 0x14, 0xE3],  # 55 waves
    [0x11, 0x22, 0x44, 0x88, 0x88, 0x44, 0x22, 0x11],  # 56 herringbone
    [0xFF, 0xFF, 0xFF, 0x00, 0xFF, 0xFF, 0xFF, 0x00],  # 57 dark lines
    [0xEE] * 8,                                   # 58 dark columns
    [0xFE, 0xFE, 0xFE, 0xFE, 0xFE, 0xFE, 0xFE, 0x00],  # 59 tiles
    [0x7F, 0xBF, 0xDF, 0xEF, 0xF7, 0xFB, 0xFD, 0xFE],  # 60 white diagonal
    [0x00, 0x7E, 0x7E, 0x7E, 0x7E, 0x7E, 0x7E, 0x00],  # 61 blocks
    [0xAA, 0x44, 0xAA, 0x11, 0xAA, 0x44, 0xAA, 0x11],  # 62 lattice
    [0x01, 0x01, 0x01, 0xFF, 0x10, 0x10, 0x10, 0xFF],  # 63 staggered bricks
    [0xBB, 0xEE] * 4,                             # 64 very dark grey
]

NONE_280 = [
    "##########",
    "#........#",
    "#........#",
    "#........#",
    "#........#",
    "#........#",
    "#........#",
    "#........#",
    "#........#",
    "##########",
]
SOLID_281 = ["##########"] * 10

#The tool panel's buttons (20 x 17 each); cells without a picture are masked.
EMPTY_PANEL = ["m" * 20] * 17
COLOUR_BUTTON = ["m" * 20] * 3 + [
    "mmmmm##########mmmmm",
    "mmmmm#rrrrgggg#mmmmm",
    "mmmmm#rrrrgggg#mmmmm",
    "mmmmm#rrrrgggg#mmmmm",
    "mmmmm#rrrrgggg#mmmmm",
    "mmmmm#bbbbyyyy#mmmmm",
    "mmmmm#bbbbyyyy#mmmmm",
    "mmmmm#bbbbyyyy#mmmmm",
    "mmmmm#bbbbyyyy#mmmmm",
    "mmmmm##########mmmmm",
] + ["m" * 20] * 4
PATTERN_BUTTON = ["m" * 20] * 3 + [
    "mmmmm##########mmmmm",
    "mmmmm#.#.#.#.##mmmmm",
    "mmmmm##.#.#.#.#mmmmm",
    "mmmmm#.#.#.#.##mmmmm",
    "mmmmm##.#.#.#.#mmmmm",
    "mmmmm#.#.#.#.##mmmmm",
    "mmmmm##.#.#.#.#mmmmm",
    "mmmmm#.#.#.#.##mmmmm",
    "mmmmm##.#.#.#.#mmmmm",
    "mmmmm##########mmmmm",
] + ["m" * 20] * 4
WIDTH_BUTTON = ["m" * 20] * 3 + [
    "mmmmmmmmmmmmmmmmmmmm",
    "mmmm############mmmm",
    "mmmmmmmmmmmmmmmmmmmm",
    "mmmmmmmmmmmmmmmmmmmm",
    "mmmm############mmmm",
    "mmmm############mmmm",
    "mmmmmmmmmmmmmmmmmmmm",
    "mmmm############mmmm",
    "mmmm############mmmm",
    "mmmm############mmmm",
] + ["m" * 20] * 4
NO_PATTERN_SAMPLE = ["m" * 20] * 2 + [
    "mmmmmmmmmmmmmmmmmmmm",
    "mmmm############mmmm",
    "mmmm#..........#mmmm",
    "mmmm#.#......#.#mmmm",
    "mmmm#..#....#..#mmmm",
    "mmmm#...#..#...#mmmm",
    "mmmm#....##....#mmmm",
    "mmmm#....##....#mmmm",
    "mmmm#...#..#...#mmmm",
    "mmmm#..#....#..#mmmm",
    "mmmm#.#......#.#mmmm",
    "mmmm#..........#mmmm",
    "mmmm############mmmm",
] + ["m" * 20] * 2


def painted(spans):
    """A masked 20 x 17 cell with black spans: {row: [(first, last), ...]}."""
    cell = []
    for y in range(17):
        row = ["m"] * 20
        for first, last in spans.get(y, []):
            for x in range(first, last + 1):
                row[x] = "#"
        cell.append("".join(row))
    return cell

#The bottom row's buttons: zoom out (a small mountain), zoom in (a large
#one), the status area's toggle (hide: pointing left; show: right) and the
#part - label button(a label over a line).
ZOOM_OUT = painted({8 + k: [(9 - k, 10 + k)] for k in range(4)})
ZOOM_IN = painted({5 + k: [(9 - k, 10 + k)] for k in range(7)})
HIDE_AREA = painted({4 + k: [(12 - min(k, 8 - k), 12)] for k in range(9)})
SHOW_AREA = painted({4 + k: [(7, 7 + min(k, 8 - k))] for k in range(9)})
PART_LABEL = painted({5: [(5, 14)], 6: [(5, 5), (14, 14)], 7: [(5, 5), (7, 12), (14, 14)],
                      8: [(5, 5), (14, 14)], 9: [(5, 14)], 11: [(3, 16)]})
#The layout tools 1 to 8 in cells 0 to 7 : the pointer, text, line,
#rectangle, rounded rectangle, oval, button and portal.
POINTER_TOOL = painted({3 + k: [(7, 7 + min(k, 6))] for k in range(9)} |
                       {12: [(7, 8), (11, 12)], 13: [(7, 7), (11, 12)], 14: [(12, 13)]})
TEXT_TOOL = painted({3: [(9, 10)], 4: [(9, 10)], 5: [(8, 11)], 6: [(8, 8), (11, 11)],
                     7: [(8, 8), (11, 11)], 8: [(7, 12)], 9: [(7, 7), (12, 12)],
                     10: [(6, 6), (13, 13)], 11: [(6, 6), (13, 13)], 12: [(5, 7), (12, 14)]})
LINE_TOOL = painted({3 + k: [(14 - k, 14 - k)] for k in range(11)})
RECTANGLE_TOOL = painted({4: [(4, 15)], 12: [(4, 15)]} | {
y: [(4, 4), (15, 15)] for y in range(5, 12)})
ROUNDED_TOOL = painted({4: [(6, 13)], 5: [(5, 5), (14, 14)], 11: [(5, 5), (14, 14)], 12: [(6, 13)]} |
                       {
y: [(4, 4), (15, 15)] for y in range(6, 11)})
OVAL_TOOL = painted({3: [(8, 11)], 4: [(6, 7), (12, 13)], 5: [(5, 5), (14, 14)],
                     11: [(5, 5), (14, 14)], 12: [(6, 7), (12, 13)], 13: [(8, 11)]} |
                    {
y: [(4, 4), (15, 15)] for y in range(6, 11)})
BUTTON_TOOL = painted({4: [(5, 14)], 12: [(5, 15)], 13: [(6, 15)], 8: [(7, 12)]} |
                      {
y: [(4, 4), (14, 15)] for y in range(5, 12)})
PORTAL_TOOL = painted({3: [(4, 15)], 6: [(4, 15)], 9: [(4, 15)], 13: [(4, 15)]} |
                      {
y: [(4, 4), (12, 12), (15, 15)] for y in (4, 5, 7, 8, 10, 11, 12)})
TOOL_CELLS = [POINTER_TOOL, TEXT_TOOL, LINE_TOOL, RECTANGLE_TOOL, ROUNDED_TOOL, OVAL_TOOL,
              BUTTON_TOOL, PORTAL_TOOL]
PANEL_CELLS = TOOL_CELLS + [COLOUR_BUTTON, PATTERN_BUTTON, WIDTH_BUTTON] + \
    [ZOOM_OUT, ZOOM_IN, HIDE_AREA, SHOW_AREA, PART_LABEL, EMPTY_PANEL] + [NO_PATTERN_SAMPLE]

DROP_ARROW = ["mmmmmmm"] * 7 + [
    "#######",
    "m#####m",
    "mm###mm",
    "mmm#mmm",
] + ["mmmmmmm"] * 6
STATUS_CELLS = [DROP_ARROW]

COLOURS = {"#": (0, 0, 0), ".": (255, 255, 255), "m": (255, 0, 255), "r": (255, 0, 0),
           "g": (0, 128, 0), "b": (0, 0, 255), "y": (255, 255, 0), "+": (128, 128, 128)}


def bmp24(picture):
    """24 bits a pixel, through the list bitmaps' writer with these colours."""
    make_list_bitmaps.COLOURS.update(COLOURS)
    return make_list_bitmaps.bmp(picture)


def bmp1(picture):
    """Monochrome: colour 0 black, 1 white."""
    height, width = len(picture), len(picture[0])
    stride = ((width + 31) // 32) * 4
    pixels = bytearray()
    for row in reversed(picture):
        line = bytearray(stride)
        for x, ch in enumerate(row):
            if ch == ".":
                line[x // 8] |= 0x80 >> (x % 8)
        pixels += line
    palette = bytes((0, 0, 0, 0, 255, 255, 255, 0))
    header = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 1, 0, len(pixels), 2835, 2835, 2, 0)
    offset = 14 + len(header) + len(palette)
    file_header = struct.pack("<2sIHHI", b"BM", offset + len(pixels), 0, 0, offset)
    return file_header + header + palette + pixels


def strip(cells):
    return ["".join(cell[y] for cell in cells) for y in range(len(cells[0]))]


def rc_text():
    out = ["// The swatch menus' and tool buttons' resources; written by",
           "// art/make_swatch_art.py from its tables (edit those, not this file).",
           "",
           "// The pattern list of layouts and swatch menus: a count, then 8 bytes",
           "// a pattern (the high bit of each row its left pixel; 1 none, 2 solid).",
           '"PAT#128" RCDATA', "BEGIN", f"    {len(PATTERNS)},"]
    for n, p in enumerate(PATTERNS, 1):
        sep = "," if n < len(PATTERNS) else ""
        out.append('    $"' + " ".join(f"{b:02X}" for b in p) + f'"{sep}  // {n}')
    out += ["END", "",
            '280 BITMAP "swatch_none_280.bmp"   // pattern item 1: none',
            '281 BITMAP "swatch_solid_281.bmp"  // pattern item 2: solid',
            '350 BITMAP "tool_panel_350.bmp"    // the tool panel\'s strip, 20 x 17 cells',
            '380 BITMAP "status_strip_380.bmp"  // the status area\'s strip, 7 x 17 cells', ""]
    return "\n".join(out)


def main():
    assert len(PATTERNS) == 64 and all(len(p) == 8 for p in PATTERNS)
    with open("swatches.rc", "w") as out:
        out.write(rc_text())
    with open("swatch_none_280.bmp", "wb") as out:
        out.write(bmp1(NONE_280))
    with open("swatch_solid_281.bmp", "wb") as out:
        out.write(bmp1(SOLID_281))
    with open("tool_panel_350.bmp", "wb") as out:
        out.write(bmp24(strip(PANEL_CELLS)))
    with open("status_strip_380.bmp", "wb") as out:
        out.write(bmp24(strip(STATUS_CELLS)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
