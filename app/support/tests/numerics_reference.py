#!/usr/bin/env python3
"""Integral values of doubles, and the numerics package's functions, written
from their description with Python's decimal and math.

Reads cases a line, tab-separated, doubles as 16 hex digits of their bits:
  R  mode  x  RoundToLong  TruncateToIntegral  DoubleToLong
  F  name  x  y  result           (name: Log2, XpwrY, Compound, Annuity)
The rounding modes are 0 to nearest (ties to even), 1 upward, 2 downward,
3 toward zero. Prints one line per disagreement and exits 1 when any.
"""
import math
import struct
import sys
from decimal import Decimal, ROUND_CEILING, ROUND_DOWN, ROUND_FLOOR, ROUND_HALF_EVEN

MODES = [ROUND_HALF_EVEN, ROUND_CEILING, ROUND_FLOOR, ROUND_DOWN]
TOLERANCE = Decimal(1e-16)
LOW, HIGH = -2**31, 2**31 - 1


def double(h):
    return struct.unpack("<d", struct.pack("<Q", int(h, 16)))[0]


def saturated(value):
    return min(max(int(value), LOW), HIGH)


def integral(x, mode):
    exact = Decimal(x)  # the exact binary value
    y = exact.to_integral_value(rounding=MODES[mode])
    if abs(exact - y) > TOLERANCE:
        y = exact.to_integral_value(rounding=ROUND_DOWN)
    return y


def reference(name, x, y):
    if name == "Log2":
        return math.log2(x)
    if name == "XpwrY":
        return math.pow(x, y)
    if name == "Compound":
        return math.pow(1 + x, y)
    if name == "Annuity":
        return y if x == 0 else (1 - math.pow(1 + x, -y)) / x
    raise SystemExit("unknown function " + name)


def ulps(a, b):
    if a == b:
        return 0
    return abs(a - b) / math.ulp(b)


failures = 0
for line in sys.stdin:
    f = line.split()
    if not f:
        continue
    if f[0] == "R":
        mode, x = int(f[1]), double(f[2])
        rounded = Decimal(x).to_integral_value(rounding=MODES[mode])
        want = (saturated(rounded), integral(x, mode), saturated(integral(x, mode)))
        got = (int(f[3]), Decimal(double(f[4])), int(f[5]))
        if want != got:
            failures += 1
            print("mode %d x %r: want %s, got %s" % (mode, x, want, got))
    else:
        x, y, got = double(f[2]), double(f[3]), double(f[4])
        want = reference(f[1], x, y)
        if ulps(got, want) > 2:
            failures += 1
            print("%s(%r, %r): want %r, got %r" % (f[1], x, y, want, got))
sys.exit(1 if failures else 0)
