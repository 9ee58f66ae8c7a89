#!/usr/bin/env python3
"""Checks number texts converted between a comma-decimal format ("." groups
thousands) and a point-decimal format ("," groups thousands) with Python's
decimal module.

stdin: lines "comma text<TAB>point text<TAB>comma text again". Each point
text must have the comma text's value, and converting back must give the
comma text unchanged. Prints "ok" or the first disagreement."""
import sys
from decimal import Decimal


def comma_value(text):
    return Decimal(text.replace('.', '').replace(',', '.'))


def point_value(text):
    return Decimal(text.replace(',', ''))


for line in sys.stdin:
    comma, point, back = line.rstrip('\n').split('\t')
    if comma_value(comma) != point_value(point):
        print('value differs:', comma, point)
        sys.exit(0)
    if back != comma:
        print('not the same text back:', comma, back)
        sys.exit(0)
print('ok')
