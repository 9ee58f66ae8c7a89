#!/usr/bin/env python3
"""Checks the bars of the line-width menu's pictures.

Each input line (the file named, else standard input): the screen's pixels per inch, 1 when the bars are scaled
to the screen, the item's text and the bar's thickness read from its
picture. A scaled bar is round(points * dpi / 72) pixels (no product ends
in .5 at 96 or 120 dpi, so Python's rounding agrees with MulDiv's), an
unscaled one the points themselves.
"""
import sys


def main(path):
    failures, count = [], 0
    with (open(path) if path else sys.stdin) as f:
        for line in f:
            dpi, scaled, text, bar = line.rstrip('\n').split('\t')
            points = int(text.split()[0])
            want = round(points * int(dpi) / 72) if scaled == '1' else points
            count += 1
            if int(bar) != want:
                failures.append('%s dpi, scaled %s, %s: want %d got %s' % (dpi, scaled, text,
                                                                          want, bar))
    for fault in failures:
        print(fault)
    if failures:
        return 1
    print('checked %d bars' % count)
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1] if len(sys.argv) > 1 else None))
