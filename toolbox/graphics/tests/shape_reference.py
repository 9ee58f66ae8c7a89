"""Outside references for the shape tests, from the definitions alone.

tangents: prints round(1000 * tan i degrees), i = 0 to 45, rounding half
away from zero, one a line.
"""
import math
import sys
from decimal import ROUND_HALF_UP, Decimal


def tangents():
    for i in range(46):
        value = Decimal(repr(1000 * math.tan(math.radians(i))))
        print(int(value.quantize(Decimal(1), rounding=ROUND_HALF_UP)))


if __name__ == "__main__":
    {"tangents": tangents}[sys.argv[1]](*sys.argv[2:])
