#!/usr/bin/env python3
"""A model of text-style runs, written from the rules of the style modes,
style runs and the "styl" scrap, kept as one style per byte of text (runs
are only read off it), replaying a trace of operations and comparing each
step's answer, runs and entry count with what the trace recorded.

Usage: style_runs.py TRACE
Trace lines: an operation, then "=" and the recorded answer, runs and
entry count (see the test that writes it). Exits 1 at the first difference.
"""
import sys

# Setting the first bit clears the second.
EXCLUSIONS = [
    (0x0400, 0x00C0), (0x0040, 0x0480), (0x0080, 0x0440),
    (0x2000, 0x4000), (0x4000, 0x2000),
    (0x0004, 0x0008), (0x0008, 0x0004),
    (0x0010, 0x0020), (0x0020, 0x0010),
]
CASE = 0x0030


def changed_face(face, given, toggle):
    if given == 0:
        return 0
    present = face & given
    if present & CASE and face & CASE == CASE:
        present &= ~CASE
    title = given & CASE == CASE
    for bit, clears in EXCLUSIONS:
        if given & bit and not (title and bit & CASE):
            face &= ~clears
    if not toggle:
        return face | given
    return (face & ~present) | (given & ~present)


def changed(style, values, mode):
    font, size, face, red = style
    if mode & 0x01:
        font = values[0]
    if mode & 0x10:
        size = max(-32768, min(32767, size + values[1]))
    elif mode & 0x04:
        size = values[1]
    if mode & 0x08:
        red = values[3]
    if mode & 0x22:
        face = changed_face(face, values[2], mode & 0x20)
    return (font, size, face, red)


def continuity(styles, requested):
    """The common style of a sequence and the requested mode kept."""
    first = styles[0]
    face = first[2]
    same = [True, True, True]
    for s in styles[1:]:
        same = [same[0] and s[0] == first[0], same[1] and s[1] == first[1],
                same[2] and s[3] == first[3]]
        f = s[2]
        if f & CASE != face & CASE:
            f &= ~CASE
        face &= f
    face_ok = all(s[2] == 0 for s in styles) if first[2] == 0 else face != 0
    kept = requested
    if not same[0]:
        kept &= ~0x01
    if not same[1]:
        kept &= ~0x14
    if not same[2]:
        kept &= ~0x08
    if not face_ok:
        kept &= ~0x22
    return (first[0], first[1], face, first[3]), kept


class Text:
    def __init__(self):
        self.chars = []   # one style per byte
        self.empty = None  # the style of an empty text

    def runs(self):
        if not self.chars:
            return [(0, self.empty)] if self.empty else []
        out = []
        for i, s in enumerate(self.chars):
            if not out or out[-1][1] != s:
                out.append((i, s))
        return out

    def joined_style(self, offset):
        if not self.chars:
            return self.empty
        return self.chars[offset - 1] if offset > 0 else self.chars[0]

    def insert(self, offset, length):
        style = self.joined_style(offset)
        if style is None:
            return
        self.chars[offset:offset] = [style] * length

    def insert_scrap(self, offset, length, count, nbytes, elements):
        usable = count >= 0 and 2 + 20 * count <= nbytes
        damaged = not usable
        runs = []
        if usable:
            previous = -1
            for i, (start, style) in enumerate(elements[:count]):
                if start <= previous:
                    usable, damaged, runs = False, True, []
                    break
                previous = start
                if i == 0 and start > 0:
                    start, damaged = 0, True
                if i == 0 or start < length:
                    font, size, face, red = style
                    runs.append((start, (font, size if size > 0 else 12, face, red)))
        error = 6 if damaged else 0
        if not usable or not runs:
            self.insert(offset, length)
            return "0 %d" % error
        new = []
        for k, (start, style) in enumerate(runs):
            end = runs[k + 1][0] if k + 1 < len(runs) else length
            new += [style] * (end - start)
        self.chars[offset:offset] = new
        return "1 %d" % error

    def delete(self, start, end):
        if start >= end:
            return None
        if start == 0 and end == len(self.chars):
            self.empty = self.chars[0]
            self.chars = []
            return self.empty
        pending = None
        if start == 0 or self.chars[start - 1] != self.chars[start]:
            pending = self.chars[start]
        del self.chars[start:end]
        return pending

    def apply(self, start, end, values, mode):
        if start >= end or not self.chars:
            return
        if mode & 0x20:
            common, _ = continuity(self.chars[start:end], 0)
            if not values[2] & common[2]:
                mode = (mode & ~0x20) | 0x02
        for i in range(start, end):
            self.chars[i] = changed(self.chars[i], values, mode)

    def continuous(self, start, end, mode):
        if start >= end:
            style = self.joined_style(start) if self.chars else self.empty
            return "1 %d %s" % (mode, fmt(style))
        style, kept = continuity(self.chars[start:end], mode)
        return "%d %d %s" % (kept == mode, kept, fmt(style))


def fmt(style):
    return "none" if style is None else "%d,%d,%d,%d" % style


def style_of(token):
    return tuple(int(x) for x in token.split(","))


def main():
    text = Text()
    steps = 0
    for number, line in enumerate(open(sys.argv[1]), 1):
        op, _, recorded = line.rstrip("\n").partition(" = ")
        t = op.split()
        kind = t[0]
        args = [int(x) for x in t[1:3]] if kind != "set" else []
        if kind == "set":  # the starting text: one style over it
            text.chars = [style_of(t[2])] * int(t[1])
            answer = "-"
        elif kind == "I":
            text.insert(*args)
            answer = "-"
        elif kind == "S":
            count, nbytes = int(t[3]), int(t[4])
            elements = [(int(e.split(":")[0]), style_of(e.split(":")[1])) for e in t[5:]]
            answer = text.insert_scrap(args[0], args[1], count, nbytes, elements)
        elif kind == "D":
            answer = fmt(text.delete(*args))
        elif kind == "A":
            text.apply(args[0], args[1], style_of(t[4]), int(t[3]))
            answer = "-"
        elif kind == "C":
            answer = text.continuous(args[0], args[1], int(t[3]))
        else:
            print("line %d: unknown operation %s" % (number, kind))
            return 1
        runs = text.runs()
        model = "%s ; %s ; %d" % (answer, " ".join("%d:%s" % (s, fmt(st)) for s, st in runs),
                                  len(set(st for _, st in runs)))
        if model != recorded:
            print("line %d: %s\n  ours:  %s\n  model: %s" % (number, op, recorded, model))
            return 1
        steps += 1
    print("%d steps equal" % steps)
    return 0


if __name__ == "__main__":
    sys.exit(main())
