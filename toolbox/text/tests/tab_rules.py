#!/usr/bin/env python3
"""A model of where a tab goes and the room it takes, written from the rules
alone. Values are 16.16 fixed-point integers.

Each input line is one case; the model prints one answer line per case:
  find INTERVAL LEFT FIRST X LIMIT N P1 K1 ... PN KN
      the stop for position X on a line whose right limit is LIMIT, in a
      paragraph with left margin LEFT and tab stops (position, kind) rising;
      FIRST 1 on the paragraph's first line. Answer: KIND POSITION.
      The first stop right of X is used when it is not right of LIMIT;
      otherwise a left stop: at LEFT on a first line when X is left of it,
      else at the smallest multiple of INTERVAL greater than X.
  space KIND CHAR X P RIGHT HEXTEXT W1 ... Wn
      the room a tab at X takes up to its stop P (kind KIND, alignment
      character CHAR) on a line whose right edge is RIGHT; HEXTEXT the text
      after the tab and W the width of each of its characters. Answer: SPACE.
      left: P - X; right: the segment ends at a tab or return, space
      (P - X) - width, at least 0; on a character: the segment also ends at
      CHAR; centred: (as right) half the width goes before P, and what the
      other half needs past RIGHT is taken too, at least 0.
"""
import sys

TAB, RETURN = 9, 13


def find(interval, left, first, x, limit, stops):
    for position, kind in stops:
        if position > x:
            if position <= limit:
                return kind, position
            break
    if first and x < left:
        return 0, left
    return 0, (x // interval + 1) * interval


def space(kind, char, x, p, right, text, widths):
    if kind == 0:
        return p - x
    ends = {TAB, RETURN} | ({char & 0xFF} if kind == 3 else set())
    end = next((i for i, c in enumerate(text) if c in ends), len(text))
    width = sum(widths[:end])
    if kind == 2:
        before = width // 2
        overflow = max(0, (width - before) - (right - p))
        return max(0, p - x - before - overflow)
    return max(0, p - x - width)


def main():
    out = []
    for line in open(sys.argv[1]):
        f = line.split()
        if not f:
            continue
        if f[0] == "find":
            interval, left, first, x, limit, n = (int(v) for v in f[1:7])
            values = [int(v) for v in f[7:7 + 2 * n]]
            stops = list(zip(values[0::2], values[1::2]))
            out.append("%d %d" % find(interval, left, first, x, limit, stops))
        else:
            kind, char, x, p, right = (int(v) for v in f[1:6])
            text = bytes.fromhex(f[6]) if f[6] != "-" else b""
            widths = [int(v) for v in f[7:]]
            out.append("%d" % space(kind, char, x, p, right, text, widths))
    print("\n".join(out))
    return 0


if __name__ == "__main__":
    sys.exit(main())
