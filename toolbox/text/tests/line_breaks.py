#!/usr/bin/env python3
"""A model of breaking styled text into lines, written from the rules alone.

Usage: line_breaks.py CASES_FILE

Widths come from the font files through fontTools (a window port's font of
n points is n pixels high: advance * n / unitsPerEm, rounded, at least 1);
tab stops and the room of a tab from tab_rules.py, Text III's model. The
vertical metrics of each style (ascent, ascent + descent + leading, both
rounded, and half the widest character in 16.16) are given by the caller.
Widths are 16.16 integers; a line's width is rounded once at its end.

CASES_FILE:
  style ID FILE POINTS ITALIC ASCENT NATURAL HALFWIDEST
  case WIDTH PAGE SIDEWAYS MAXWIDTH
  para LEFT INDENT RIGHT JUST SPACINGUNIT SPACING BEFORE AFTER N P1 K1 L1 ... PN KN LN
      margins, indent and spacing values 16.16; SPACINGUNIT 0 lines, 1
      points; BEFORE and AFTER in points; tab stops (position, kind, leader)
  runs N S1 ID1 ... SN IDN
  text HEX
  end
For each case the model prints one line per line record:
  START TOP WIDTH HEIGHT NATURAL ASCENT DRAWN FLAGS
then "end". Flags: 1 a tab, 2 a tab not plain left (or with a leader),
4 ends a paragraph, 8 ended by wrapping.

The rules: a line's width limit is the destination's width less the
margins, less 1, less the indent on a paragraph's first line (growing
sideways: the maximum width less 2). A return ends the line and the
paragraph. A blank after a word makes the word (and the blanks before it)
part of the line; blanks hang past the edge. A character that would pass
the limit (with the overhang an italic character owes: half its run's
widest character; a plain one owes what is left of the one before beyond
its own width) ends the line before its word when a break was possible,
else before itself; a line holds at least one character. A tab takes the
stop for the x it starts at; a stop past the line's right edge ends the line
before the tab unless the tab begins the line, which then reaches the edge.
Height and ascent are the largest of the runs the line touches; line
spacing in lines multiplies the height, in points replaces it; the space
before adds to a paragraph's first line (not the text's) and its ascent,
the space after to a paragraph's last line. After a final return comes an
empty line of width -1. Pages: a line that reaches or passes the next
page boundary from above, and is not taller than a page, starts at the
boundary, with all below it.
"""
import os
import sys

from fontTools.ttLib import TTFont

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import tab_rules  # noqa: E402

ONE = 1 << 16
TAB, RETURN, BLANK = 9, 13, 32


class Style:
    def __init__(self, path, points, italic, ascent, natural, half_widest):
        font = TTFont(path)
        units = font["head"].unitsPerEm
        cmap = font.getBestCmap()
        advances = font["hmtx"].metrics
        self.widths = [0] * 256
        for code in range(32, 256):
            char = bytes([code]).decode("mac_roman")
            glyph = cmap.get(ord(char))
            if glyph is not None:
                self.widths[code] = max(1, int(advances[glyph][0] * points / units + 0.5)) * ONE
        self.italic = italic
        self.ascent, self.natural, self.half_widest = ascent, natural, half_widest


def round_fixed(v):
    return (v + ONE // 2) >> 16


def lay_out(case):
    text, styles, runs, para = case["text"], case["styles"], case["runs"], case["para"]
    n = len(text)

    def style_at(i):
        chosen = runs[0][1]
        for start, sid in runs:
            if start <= i:
                chosen = sid
        return styles[chosen]

    def width_of(i):
        return style_at(i).widths[text[i]]

    def first_of_paragraph(i):
        return i == 0 or text[i - 1] == RETURN

    def measures(start, end):
        touched = [style_at(i) for i in range(start, end)] or [style_at(max(start - 1, 0))]
        return max(s.natural for s in touched), max(s.ascent for s in touched)

    def spaced(natural, first, last, start):
        if para["unit"] == 1:
            height = round_fixed(para["spacing"])
        else:
            height = natural * para["spacing"] // ONE
        height = max(height, 1)
        ascent_extra = 0
        if first and start > 0:
            height += para["before"]
            ascent_extra = para["before"]
        if last:
            height += para["after"]
        return height, ascent_extra

    def break_line(start):
        first = first_of_paragraph(start)
        origin = para["left"] + (para["indent"] if first else 0)
        if case["sideways"]:
            limit = (case["maxwidth"] - 2) * ONE
        else:
            limit = case["width"] * ONE - para["right"] - para["left"] - ONE
            if first:
                limit -= para["indent"]
        right_edge = origin + limit
        line = 0          # up to the last break
        line_owed = 0
        blanks = word = 0
        blank_count = word_count = 0
        owed = 0
        in_blanks = False
        can_break = False
        flags = 0
        end, ends_paragraph = n, True

        def commit(at):
            nonlocal line, blanks, word, blank_count, word_count, line_owed, can_break
            line += blanks + word
            blanks = word = blank_count = word_count = 0
            line_owed = owed
            can_break = True

        i = start
        while i < n:
            c = text[i]
            if c == RETURN:
                if word_count:
                    commit(i)
                end = i + 1
                break
            if c == TAB:
                x = origin + line + blanks + word
                kind, position = tab_rules.find(tab_rules_interval, para["left"], first, x,
                                                right_edge, [(p, k) for p, k, _ in para["tabs"]])
                leader = next((l for p, k, l in para["tabs"] if p == position and k == kind), 0)
                if position > right_edge:
                    if i > start:
                        if word_count:
                            commit(i)
                        flags |= 8
                        end, ends_paragraph = i, False
                        break
                    position = right_edge
                commit(i)
                after = text[i + 1:]
                widths = [width_of(i + 1 + k) for k in range(len(after))]
                room = tab_rules.space(kind, ord("."), x, position, right_edge, after, widths)
                line += max(room, 0)
                owed = line_owed = 0
                in_blanks = False
                flags |= 1
                if kind != 0 or leader:
                    flags |= 2
                i += 1
                continue
            s = style_at(i)
            w = width_of(i)
            if c == BLANK:
                if not in_blanks and word_count:
                    commit(i)
                in_blanks = True
                blanks += w
                blank_count += 1
                owed = s.half_widest if s.italic else max(owed - w, 0)
                i += 1
                continue
            owes = s.half_widest if s.italic else max(owed - w, 0)
            if i > start and line + blanks + word + w + owes > limit:
                flags |= 8
                ends_paragraph = False
                word_start = i - word_count
                if can_break and word_start > start:
                    end = word_start
                else:
                    commit(i)
                    end = i
                break
            in_blanks = False
            word += w
            word_count += 1
            owed = owes
            i += 1
        if end == n and word_count:
            commit(n)
        width = line + line_owed
        if case["sideways"] and not ends_paragraph:
            width += blanks
        natural, ascent = measures(start, end)
        height, extra = spaced(natural, first, ends_paragraph, start)
        drawn = end - start - blank_count - (1 if end > start and text[end - 1] == RETURN else 0)
        flags |= 4 if ends_paragraph else 0
        return end, [start, 0, round_fixed(width), height, natural, ascent + extra, drawn, flags]

    lines = []
    if n == 0:
        natural, ascent = measures(0, 0)
        height, _ = spaced(natural, True, True, 0)
        lines.append([0, 0, 0, height, natural, ascent, 0, 4])
    start = 0
    while start < n:
        start, record = break_line(start)
        lines.append(record)
    if n and text[-1] == RETURN:
        natural, ascent = style_at(n - 1).natural, style_at(n - 1).ascent
        height, extra = spaced(natural, True, True, n)
        lines.append([n, 0, -1, height, natural, ascent + extra, 0, 4])
    top = 0
    for record in lines:
        record[1] = top
        top += record[3]
    page = case["page"]
    if page > 0:
        boundary, shift = page, 0
        for record in lines:
            top = record[1] + shift
            while boundary <= top - page:
                boundary += page
            if top < boundary <= top + record[3] and record[3] <= page:
                shift += boundary - top
                boundary += page
            elif top >= boundary:
                boundary += page
            record[1] += shift
    return lines


tab_rules_interval = 36 * ONE


def main():
    styles = {}
    out = []
    case = None
    for row in open(sys.argv[1]):
        f = row.split()
        if not f:
            continue
        if f[0] == "style":
            styles[int(f[1])] = Style(f[2], int(f[3]), f[4] == "1", int(f[5]), int(f[6]),
                                      int(f[7]))
        elif f[0] == "case":
            case = {"width": int(f[1]), "page": int(f[2]), "sideways": f[3] == "1",
                    "maxwidth": int(f[4]), "styles": styles}
        elif f[0] == "para":
            v = [int(x) for x in f[1:]]
            count = v[8]
            tabs = [tuple(v[9 + 3 * k:12 + 3 * k]) for k in range(count)]
            case["para"] = {"left": v[0], "indent": v[1], "right": v[2], "just": v[3],
                            "unit": v[4], "spacing": v[5], "before": v[6], "after": v[7],
                            "tabs": tabs}
        elif f[0] == "runs":
            v = [int(x) for x in f[2:]]
            case["runs"] = list(zip(v[0::2], v[1::2]))
        elif f[0] == "text":
            case["text"] = bytes.fromhex(f[1]) if len(f) > 1 else b""
        elif f[0] == "end":
            for record in lay_out(case):
                out.append(" ".join(str(v) for v in record))
            out.append("end")
    print("\n".join(out))
    return 0


if __name__ == "__main__":
    sys.exit(main())
