#!/usr/bin/env python3
"""The drawing glue's arithmetic, the colour rules, the large-range scroll
bars and the layout units, written from their description with exact
integers and fractions.

Reads lines, tab-separated: first the colour resources as compiled
("RES name hex-bytes": CLUT500, PLTX8, PLTX16), then cases, each the inputs
and the program's results:
  U  a(4) b(4) | union(4)          O  rect(4) dh dv | rect(4)
  I  rect(4) dh dv | rect(4)       P  h v rect(4) | inside
  E  rect(4) | empty               A  source(h v) destination(h v) | add(h v) sub(h v)
  L  r g b | nearest               C  packed | classic
  X  packed | index                M  shown packed | item
  K  shown item | packed           B  maximum value position | divisor bar stored from
  Z  zoom expand mode printer res v | zoom unzoom zoomScale unzoomScale
  R  zoom expand mode printer res rect(4) | zoomed(4) unzoomed(4)
  F  zoom expand mode printer res fixed | zoomFixed unzoomFixed
Rectangles are left top right bottom. Prints one line per disagreement and
exits 1 when any.
"""
import sys
from fractions import Fraction

INT16_MIN, INT16_MAX = -32768, 32767
FIX_MAX, FIX_MUL_MIN, FIX_MIN = 0x7FFFFFFF, -0x7FFFFFFF, -0x80000000


def wrap16(v):
    return (v + 0x8000) % 0x10000 - 0x8000


def clamp16(v):
    return max(INT16_MIN, min(INT16_MAX, v))


def trunc(q):
    """A fraction truncated toward zero."""
    return int(q)  # int() of a Fraction truncates toward zero


def round_away(q):
    """A fraction rounded to nearest, halves away from zero."""
    sign = -1 if q < 0 else 1
    return sign * int(abs(q) + Fraction(1, 2))


# ---- The resources -------------------------------------------------------------
resources = {}


def words(data):
    return [data[i] | data[i + 1] << 8 for i in range(0, len(data) - 1, 2)]


def table():
    data = resources["CLUT500"]
    count = words(data[:4])[1]
    return [data[4 + 4 * i] | data[5 + 4 * i] << 8 | data[6 + 4 * i] << 16 for i in range(count)]


def palette_color(index):
    t = table()
    return t[index] if 0 <= index < len(t) else 0x333333


def palette_index_of(packed):
    t = table()
    for i in range(len(t) - 1, -1, -1):
        if t[i] == packed & 0xFFFFFF:
            return i
    return 1


def display_map(shown):
    if shown == 88:
        return None
    return words(resources["PLTX8" if shown == 8 else "PLTX16"])[:shown]


def map_color(shown, packed):
    i = palette_index_of(packed)
    m = display_map(shown)
    if m is not None:
        for at in range(len(m) - 1, -1, -1):
            if m[at] == i:
                i = at
                break
    return i + 1


def item_color(shown, item):
    index = item - 1
    m = display_map(shown)
    if m is not None and 0 <= index < len(m):
        index = m[index]
    return palette_color(index)


# ---- Colours ----------------------------------------------------------------------
def nearest(r, g, b):
    return 30 if g // 2 + r // 4 + r // 16 + b // 8 >= 0x7700 else 33


CLASSIC = [33, 409, 341, 273, 205, 137, 69, 30]


def classic(packed):
    red, green, blue = packed & 0xFF, packed >> 8 & 0xFF, packed >> 16 & 0xFF
    return CLASSIC[(red >> 7) * 4 + (green >> 7) * 2 + (blue >> 7)]


# ---- Scroll bars --------------------------------------------------------------------
def big_ctl(maximum, value, position):
    divisor = max(maximum, 0) // 30000 + 1
    bar = max(maximum, 0) // divisor
    stored = min(value, maximum)
    if position >= bar:
        frm = maximum
    elif position <= 0:
        frm = 0
    else:
        frm = position * divisor
    return [divisor, bar, stored, frm]


# ---- Layout units ---------------------------------------------------------------------
def scaling(expand, mode, printer):
    return expand and not printer and mode != 3


def zoom_scale(zoom, v):
    return clamp16(trunc(Fraction(v * zoom, 100)))


def unzoom_scale(zoom, v):
    return 0 if zoom == 0 else clamp16(trunc(Fraction(v * 100, zoom)))


def zoom_value(zoom, scaled, res, v):
    if scaled:
        v = clamp16(round_away(Fraction(v * res, 72)))
    return zoom_scale(zoom, v) if zoom != 100 else clamp16(v)


def from_screen(scaled, res, v):
    return clamp16(round_away(Fraction(v * 72, res))) if scaled else v


def unzoom_value(zoom, scaled, res, v):
    v = from_screen(scaled, res, v)
    return unzoom_scale(zoom, v) if zoom != 100 else clamp16(v)


def zoom_rect(zoom, scaled, res, r):
    left, top, right, bottom = (zoom_value(zoom, scaled, res, s) for s in r)
    if zoom < 100:
        if bottom == top:
            bottom = clamp16(bottom + 1)
        if right == left:
            right = clamp16(right + 1)
    return [left, top, right, bottom]


def unzoom_rect(zoom, scaled, res, r):
    side = [from_screen(scaled, res, s) for s in r]
    if zoom < 100:
        for first in (0, 1):
            thin = side[first + 2] - side[first] == 1
            side[first] = unzoom_scale(zoom, side[first])
            side[first + 2] = clamp16(side[first] + 1) if thin else unzoom_scale(zoom, side[first + 2])
    elif zoom > 100:
        side = [unzoom_scale(zoom, s) for s in side]
    return side


def long2fix(n):
    return max(-32767, min(32767, n)) << 16


def fix_mul(a, b):
    return max(FIX_MUL_MIN, min(FIX_MAX, round_away(Fraction(a * b, 65536))))


def fix_div(a, b):
    if b == 0:
        return FIX_MIN if a < 0 else FIX_MAX
    return max(FIX_MIN, min(FIX_MAX, trunc(Fraction(a * 65536, b))))


def zoom_fixed(zoom, scaled, res, value):
    if scaled:
        value = fix_mul(value, fix_div(long2fix(res), long2fix(72)))
    if zoom != 100:
        value = fix_mul(value, fix_div(long2fix(zoom), long2fix(100)))
    return value


def unzoom_fixed(zoom, scaled, res, value):
    if scaled and res > 0:
        value = fix_mul(value, fix_div(long2fix(72), long2fix(res)))
    if zoom == 0:
        return 0
    if zoom != 100:
        value = fix_mul(value, fix_div(long2fix(100), long2fix(zoom)))
    return value


# ---- The cases ----------------------------------------------------------------------
def expected(kind, a):
    if kind == "U":
        return [min(a[0], a[4]), min(a[1], a[5]), max(a[2], a[6]), max(a[3], a[7])]
    if kind == "O":
        return [wrap16(a[0] + a[4]), wrap16(a[1] + a[5]), wrap16(a[2] + a[4]), wrap16(a[3] + a[5])]
    if kind == "I":
        return [wrap16(a[0] + a[4]), wrap16(a[1] + a[5]), wrap16(a[2] - a[4]), wrap16(a[3] - a[5])]
    if kind == "P":
        h, v, left, top, right, bottom = a
        return [int(left <= h < right and top <= v < bottom)]
    if kind == "E":
        return [int(a[3] <= a[1] or a[2] <= a[0])]
    if kind == "A":
        sh, sv, dh, dv = a
        return [wrap16(dh + sh), wrap16(dv + sv), wrap16(dh - sh), wrap16(dv - sv)]
    if kind == "L":
        return [nearest(*a)]
    if kind == "C":
        return [classic(a[0])]
    if kind == "X":
        return [palette_index_of(a[0])]
    if kind == "M":
        return [map_color(a[0], a[1])]
    if kind == "K":
        return [item_color(a[0], a[1])]
    if kind == "B":
        return big_ctl(*a)
    zoom, expand, mode, printer, res = a[:5]
    scaled = scaling(expand, mode, printer)
    if kind == "Z":
        v = a[5]
        return [zoom_value(zoom, scaled, res, v), unzoom_value(zoom, scaled, res, v),
                zoom_scale(zoom, v), unzoom_scale(zoom, v)]
    if kind == "R":
        r = a[5:9]
        return zoom_rect(zoom, scaled, res, r) + unzoom_rect(zoom, scaled, res, r)
    if kind == "F":
        value = a[5]
        return [zoom_fixed(zoom, scaled, res, value), unzoom_fixed(zoom, scaled, res, value)]
    raise ValueError("unknown case " + kind)


def main():
    bad = 0
    cases = 0
    for line in sys.stdin:
        fields = line.rstrip("\n").split("\t")
        if not fields[0]:
            continue
        if fields[0] == "RES":
            resources[fields[1]] = bytes.fromhex(fields[2])
            continue
        bar = fields.index("|")
        args = [int(x, 0) for x in fields[1:bar]]
        got = [int(x, 0) for x in fields[bar + 1:]]
        want = expected(fields[0], args)
        cases += 1
        if got != want:
            bad += 1
            if bad <= 20:
                print(f"{line.strip()}: expected {want}")
    print(f"{cases} cases, {bad} disagree")
    sys.exit(1 if bad or not cases else 0)


main()
