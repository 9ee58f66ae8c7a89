#!/usr/bin/env python3
"""Checks dumped sort keys against Python's own ordering of the values.

stdin: lines "kind<TAB>value<TAB>ascending key hex<TAB>descending key hex",
kind N (a decimal number), D (month/day/year) or T (hours:minutes:seconds).
Sorting the lines bytewise by their ascending keys must give sorted() of the
values, and by their descending keys sorted(reverse=True). Ties (equal
values) may come in any order, so values are compared, not lines. Prints
"ok" or the first disagreement."""
import sys
from decimal import Decimal


def value_of(kind, text):
    if kind == 'N':
        return Decimal(text)
    if kind == 'D':
        m, d, y = (int(p) for p in text.split('/'))
        return (y, m, d)
    h, m, s = (int(p) for p in text.split(':'))
    return (h, m, s)


rows = {}
for line in sys.stdin:
    kind, text, asc, desc = line.rstrip('\n').split('\t')
    rows.setdefault(kind, []).append((value_of(kind, text), bytes.fromhex(asc),
                                      bytes.fromhex(desc)))

for kind, items in sorted(rows.items()):
    values = [v for v, _, _ in items]
    by_asc = [v for v, _, _ in sorted(items, key=lambda r: r[1])]
    if by_asc != sorted(values):
        print(kind, 'ascending keys disagree')
        sys.exit(0)
    by_desc = [v for v, _, _ in sorted(items, key=lambda r: r[2])]
    if by_desc != sorted(values, reverse=True):
        print(kind, 'descending keys disagree')
        sys.exit(0)
print('ok')
