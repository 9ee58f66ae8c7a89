#!/usr/bin/env python3
"""Scroll bar arithmetic recomputed from the documented rules.

    scroll_reference.py FILE   lines "min max page pos length arrow minthumb
                               fixedthumb : min max page pos start size"

Left of the colon: the values given to the bar and its geometry; right:
what the bar kept and where it put its thumb. The rules: the maximum is at
least the minimum; the page is at most the range's size (max - min + 1);
the position lies within min ... max - page + 1 (max without a page); each
arrow is the bar's thickness, or half the bar when it is shorter; the
thumb is track * page / size (at least the smallest thumb) with a page, the
fixed size without; it moves through the track less the thumb in
proportion to (pos - min) / (top - min), top the highest position; no thumb
when nothing scrolls or the track cannot hold it. Divisions round to
nearest, halves up.

Exits 1 and prints the first differences when a line does not match.
"""
import sys
from fractions import Fraction


def nearest(x):
    return int((x + Fraction(1, 2)) // 1)


def expected(mn, mx, page, pos, length, arrow, minthumb, fixed):
    mx = max(mx, mn)
    size = mx - mn + 1
    page = min(page, size)
    top = max(mx - page + 1, mn) if page else mx
    pos = min(max(pos, mn), top)
    arrow = min(arrow, length // 2)
    track = length - 2 * arrow
    start = size_px = 0
    if top > mn and track > 0:
        thumb = max(nearest(Fraction(track * page, size)), minthumb) if page else fixed
        if thumb <= track:
            size_px = thumb
            start = arrow + nearest(Fraction((track - thumb) * (pos - mn), top - mn))
    return [mn, mx, page, pos, start, size_px]


def main():
    bad = 0
    for line in open(sys.argv[1]):
        given, got = line.split(':')
        given = [int(v) for v in given.split()]
        got = [int(v) for v in got.split()]
        want = expected(*given)
        if want != got:
            bad += 1
            if bad <= 10:
                print('given', given, 'got', got, 'expected', want)
    sys.exit(1 if bad else 0)


main()
