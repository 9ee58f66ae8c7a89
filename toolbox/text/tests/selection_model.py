#!/usr/bin/env python3
"""A model of an editor's selection written from its rules, not from the
code: from a line table (line starts, tops, heights and the x of every
offset) it gives the highlight's three rectangles with the caret of a
range, the caret rectangle of an offset, and where each arrow key with
each modifier takes a selection.

Input (standard input), one record a line:
  text <hex bytes>
  dest <top> <left> <bottom> <right>
  view <top> <left> <bottom> <right>
  voffset <pixels>
  line <start> <top> <height> <natural> <width> <edge 16.16> ...
  highlight <start> <end> <backwards>
  caret <offset> <upper>
  key <code> <modifiers> <start> <end> <backwards> <upper>
Output: one line for each highlight, caret and key record, in order.
"""
import sys

TAB, RETURN, BLANK = 9, 13, 32
COMMAND, SHIFT, OPTION = 0x100, 0x200, 0x800
LEFT, RIGHT, UP, DOWN = 28, 29, 30, 31


class Table:
    def __init__(self):
        self.text = b""
        self.lines = []  # (start, top, height, natural, width, edges)
        self.voffset = 0

    def start(self, i):
        return self.lines[i][0] if i < len(self.lines) else len(self.text)

    def top(self, i):
        return self.voffset + self.lines[i][1]

    def drop(self, i):
        return max(self.lines[i][2], self.lines[i][3])

    def x(self, i, offset):
        edges = self.lines[i][5]
        k = min(max(offset - self.start(i), 0), len(edges) - 1)
        return (edges[k] + 0x8000) >> 16

    def line_of(self, offset):
        """The last line starting at or before the offset; the start of the
        empty line after a final return belongs to the line before."""
        line = 0
        for i, record in enumerate(self.lines):
            if record[0] <= offset:
                line = i
        if line > 0 and self.lines[line][4] < 0 and self.lines[line][0] == offset:
            line -= 1
        return line

    def caret_line(self, offset, upper):
        line = self.line_of(offset)
        if line + 1 < len(self.lines) and self.lines[line + 1][0] == offset:
            line += 1
        if upper and line > 0 and self.lines[line][0] == offset:
            line -= 1
        return line

    def offset_at_x(self, i, x):
        """Characters whose right edge is at or left of x count, and the one
        under x when x is past its middle; never past a line's return."""
        edges = self.lines[i][5]
        start = self.start(i)
        count = len(edges) - 1
        if count > 0 and self.text[start + count - 1] == RETURN:
            count -= 1
        at = x << 16
        k = 0
        while k < count and edges[k + 1] <= at:
            k += 1
        if k < count and at > (edges[k] + edges[k + 1]) // 2:
            k += 1
        return start + k


def intersect(a, b):
    r = (max(a[0], b[0]), max(a[1], b[1]), min(a[2], b[2]), min(a[3], b[3]))
    return r if r[0] < r[2] and r[1] < r[3] else (0, 0, 0, 0)


def highlight(t, dest, view, lo, hi, backwards):
    width = dest[3] - dest[1]
    right_edge = max(view[3], dest[3]) - dest[1]
    a = t.caret_line(lo, False)
    b = max(t.line_of(hi), a)
    left = 0 if t.start(a) == lo else t.x(a, lo)
    left = min(left, max(width - 1, 0))
    first = [t.top(a), left, t.top(a) + t.drop(a), t.x(a, hi) if a == b else right_edge]
    if first[3] <= first[1]:
        first[3] = first[1] + 2
    middle = last = (0, 0, 0, 0)
    bottom = first[2]
    if b > a + 1:
        middle = (max(t.top(a + 1), bottom), 0, t.top(b - 1) + t.drop(b - 1), width)
        bottom = max(bottom, middle[2])
    if b > a:
        last = (max(t.top(b), bottom), 0, t.top(b) + t.drop(b), t.x(b, hi))
    pieces = []
    for p in (first, middle, last):
        moved = (p[0] + dest[0], p[1] + dest[1], p[2] + dest[0], p[3] + dest[1])
        pieces.append(intersect(moved, view))
    holder = a if backwards or a == b else b
    cl = left if backwards or a == b else 0
    caret = (t.top(holder), cl, t.top(holder) + t.drop(holder) - 1, cl)
    return pieces, caret


def caret_rect(t, dest, offset, upper):
    line = t.caret_line(offset, upper)
    x = min(t.x(line, offset), dest[3] - dest[1] - 1)
    return (t.top(line), x, t.top(line) + t.drop(line) - 1, x)


def is_word(c):
    return chr(c).isalnum()


def is_separator(c):
    """Blanks, tabs and returns: skipped before a word is looked for."""
    return c in (BLANK, TAB, RETURN)


def previous_word_start(text, p):
    while p > 0 and is_separator(text[p - 1]):
        p -= 1
    if p == 0:
        return 0
    if not is_word(text[p - 1]):
        return p - 1
    while p > 0 and is_word(text[p - 1]):
        p -= 1
    return p


def next_word_end(text, p):
    n = len(text)
    while p < n and is_separator(text[p]):
        p += 1
    if p == n:
        return n
    if not is_word(text[p]):
        return p + 1
    while p < n and is_word(text[p]):
        p += 1
    return p


def key(t, code, mods, start, end, backwards, upper):
    """(moved, start, end, backwards, upper) after the key."""
    n = len(t.text)
    lo, hi = min(start, end), max(start, end)
    empty = lo == hi
    backwards = backwards and not empty
    upper = upper and empty
    command = bool(mods & COMMAND)
    shift = bool(mods & SHIFT)
    option = bool(mods & OPTION) and not command
    moving, fixed = (lo, hi) if backwards else (hi, lo)
    none = (0, start, end, int(backwards), int(upper))

    def caret(at, up):
        return (1, at, at, 0, int(up))

    def extend(to, up):
        return (1, min(fixed, to), max(fixed, to), int(to < fixed), int(up))

    if code == LEFT:
        if not shift and not empty and not backwards:
            return caret(lo, False)
        frm = moving if shift else lo
        if frm == 0 and (empty or shift):
            return none
        to = frm - 1
        if command:
            to = t.start(t.caret_line(frm, upper))
        elif option:
            to = previous_word_start(t.text, frm)
        to = max(to, 0)
        return extend(to, False) if shift else caret(to, False)
    if code == RIGHT:
        if not shift and not empty:
            return caret(hi, False)
        frm = moving if shift else hi
        if frm == n and (empty or shift):
            return none
        to = frm + 1
        if command:
            line = t.caret_line(frm, upper)
            s, e = t.start(line), max(t.start(line + 1), t.start(line))
            to = e - 1 if e > s and t.text[e - 1] == RETURN else e
        elif option:
            to = next_word_end(t.text, frm)
        to = min(to, n)
        return extend(to, command) if shift else caret(to, command)
    up = code == UP
    frm = moving if shift else (lo if up else hi)
    line = t.caret_line(frm, upper)
    last = len(t.lines) - 1
    landed = -1
    if command or (line == 0 if up else line >= last):
        to = 0 if up else n
    else:
        landed = line - 1 if up else line + 1
        to = t.offset_at_x(landed, t.x(line, frm))
    lands = 0 <= landed < last and to == t.start(landed + 1)
    return extend(to, lands) if shift else caret(to, lands)


def main():
    t = Table()
    dest = view = (0, 0, 0, 0)
    out = []
    for raw in sys.stdin:
        f = raw.split()
        if not f:
            continue
        v = [int(x) for x in f[1:]] if f[0] != "text" else None
        if f[0] == "text":
            t.text = bytes.fromhex(f[1]) if len(f) > 1 else b""
        elif f[0] == "dest":
            dest = tuple(v)
        elif f[0] == "view":
            view = tuple(v)
        elif f[0] == "voffset":
            t.voffset = v[0]
        elif f[0] == "line":
            t.lines.append((v[0], v[1], v[2], v[3], v[4], v[5:]))
        elif f[0] == "highlight":
            pieces, c = highlight(t, dest, view, min(v[0], v[1]), max(v[0], v[1]), bool(v[2]))
            out.append("highlight %d %d %d:" % tuple(v) +
                       "".join(" %d %d %d %d" % p for p in pieces) + " caret %d %d %d %d" % c)
        elif f[0] == "caret":
            out.append("caret %d %d: %d %d %d %d" % (v[0], v[1], *caret_rect(t, dest, v[0], v[1])))
        elif f[0] == "key":
            r = key(t, v[0], v[1], v[2], v[3], bool(v[4]), bool(v[5]))
            out.append("key %d %d %d %d %d %d: %d %d %d %d %d" % (*v, *r))
    print("\n".join(out))


if __name__ == "__main__":
    main()
