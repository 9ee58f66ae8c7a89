#!/usr/bin/env python3
"""Checks the display texts of numbers against Python's decimal module.

Each input line is a double in C's hexadecimal form, a tab and the text the
program wrote for it. The expected text is worked out from Decimal(x), the
exact value of the double, rounded half up to 15 significant digits:
  - "?" for NaN, the infinities and a rounded magnitude of 1E215 or more;
  - "0" for zero and a rounded magnitude below 1E-11;
  - from 1 up, the text read as a Decimal equals the rounded value;
  - below 1, the rounded digits are cut to the places shown (14 for values
    from .1, one fewer for each further zero after the point) and a run of
    trailing nines carries into the digit before it.
Texts must be plain: an optional "-", digits, at most one ".", no leading
zero before the digits, no trailing zero after the point.
"""
import decimal
import math
import re
import sys

decimal.getcontext().prec = 1200
PLAIN = re.compile(r'^-?(?:[1-9][0-9]*(?:\.[0-9]*[1-9])?|\.[0-9]*[1-9])$')


def expected_below_one(rounded):
    """The digits of a rounded value below 1, cut as the display cuts them."""
    sign, digits, exponent = rounded.as_tuple()
    adjusted = rounded.adjusted()
    p = adjusted + 2  # the point stands before the p-th digit
    keep = min(p + 14, 14)
    kept = list(digits[:keep])
    if kept and kept[-1] == 9:
        i = len(kept) - 1
        while i >= 0 and kept[i] == 9:
            kept[i] = 0
            i -= 1
        if i < 0:
            kept = [1] + [0] * 14
            p += 1
        else:
            kept[i] += 1
    value = decimal.Decimal(int(''.join(map(str, kept)))).scaleb(p - 1 - len(kept))
    return -value if sign else value


def expected(x):
    if math.isnan(x) or math.isinf(x):
        return '?'
    if x == 0:
        return '0'
    exact = decimal.Decimal(x)
    quantum = decimal.Decimal(1).scaleb(exact.adjusted() - 14)
    rounded = exact.quantize(quantum, rounding=decimal.ROUND_HALF_UP)
    if rounded.adjusted() >= 215:
        return '?'
    if rounded.adjusted() < -11:
        return '0'
    if rounded.adjusted() >= 0:
        return rounded
    return expected_below_one(rounded)


def main():
    failures = []
    count = 0
    with open(sys.argv[1]) as f:
        for line in f:
            hexed, text = line.rstrip('\n').split('\t')
            x = float.fromhex(hexed) if 'x' in hexed else float(hexed)
            want = expected(x)
            count += 1
            if isinstance(want, str):
                ok = text == want
            else:
                ok = bool(PLAIN.match(text)) and decimal.Decimal(text) == want
            if not ok and len(failures) < 10:
                failures.append(f'{hexed} ({x!r}): got {text!r}, want {want}')
    if failures:
        print('\n'.join(failures))
        sys.exit(1)
    print(f'checked {count} numbers')


if __name__ == '__main__':
    main()
