#!/usr/bin/env python3
"""Checks the list control's geometry and its layout and cell bytes
against rules written from the list's description. Input lines,
tab-separated:

    L  w h bars popup ascent descent style click count barWidth barHeight
       rowHeight visibleRows left top right bottom
       row0 top bottom left right  rowLast top bottom left right
       zone1 ok left top right bottom  zone2 ok left top right bottom
       page maximum
       (the list made on an item window of w x h, its rows counted to count;
       the page is visibleRows as far as the platform's bar holds it: at
       most its range + 1)
    T  ops  bytes     a column layout built by the ops, its bytes in hex
    C  ops  bytes     a row text built by the ops

ops are ";"-separated: "t width x right", "b x cell bitmap" for layouts,
"c hex" and "b cell bitmap" for row texts.
Prints "checked N, M differ" and exits 0 when every line agrees."""
import sys


def geometry(w, h, bars, popup, asc, desc, style, click, count, vbw, hbh):
    vertical, horizontal = bars & 4, bars & 2
    rh = asc + desc
    rh = max(2, rh + (rh & 1))
    l, t, r, b = 0, 0, w, h
    if not popup:
        l, t, r, b = l + 2, t + 2, r - 2, b - 2
        if horizontal:
            b += 1
        if vertical:
            r += 1
    bh = hbh if horizontal else 0
    b -= bh
    b = t + max(0, int((b - t) / rh)) * rh + bh
    visible = int((b - t - bh) / rh)
    right = r - (vbw if vertical else 0)

    def row(n):
        return [t + n * rh, t + n * rh + rh, l, right]

    area = (l, t, right, b - bh)
    zone2 = [0, 0, 0, 0, 0]
    if style & 4:
        zone2 = [1, area[0], area[1], area[2] if click & 4 else area[0] + 14, area[3]]
    zone1 = [0, 0, 0, 0, 0]
    if style & 2:
        left = area[0] + (14 if style & 4 else 0)
        zone1 = [1, left, area[1], area[2] if click & 2 else left + 12, area[3]]
    maximum = count - visible if count > visible else 0
    # The bar is the platform's: its page is kept within its range + 1.
    page = min(visible, maximum + 1)
    return ([rh, visible, l, t, r, b] + row(0) + row(max(visible - 1, 0)) + zone1 + zone2 +
            [page, maximum])


def layout(ops):
    out = bytearray()
    for op in ops:
        f = op.split()
        if f[0] == "t":
            width, x, right = int(f[1]), int(f[2]), int(f[3])
            place = (x | 0x8000) if right else x
            d = [5, 0, place >> 8 & 255, place & 255, width >> 8 & 255, width & 255]
        else:
            x, cell, bitmap = int(f[1]), int(f[2]), int(f[3])
            d = [6, 255, bitmap >> 8 & 255, bitmap & 255, cell, x >> 8 & 255, x & 255]
        if len(out) + len(d) <= 255:
            out += bytes(d)
    return bytes([len(out)]) + bytes(out)


def cells(ops):
    out = bytearray()
    for op in ops:
        f = op.split()
        if f[0] == "c":
            text = bytes.fromhex(f[1]) if len(f) > 1 else b""
            room = 250 - len(out)
            if room >= 1:
                n = min(len(text), room - 1)
                out += bytes([n]) + text[:n]
        else:
            cell, bitmap = int(f[1]), int(f[2])
            if len(out) + 4 <= 250:
                out += bytes([255, bitmap >> 8 & 255, bitmap & 255, cell])
    return bytes([len(out)]) + bytes(out)


def main():
    checked = differ = 0
    for line in sys.stdin:
        f = line.rstrip("\n").split("\t")
        if not f[0]:
            continue
        checked += 1
        if f[0] == "L":
            given = [int(v) for v in f[1:12]]
            ours = [int(v) for v in f[12:]]
            want = geometry(*given)
        else:
            ops = [o for o in f[1].split(";") if o]
            ours = f[2]
            want = (layout(ops) if f[0] == "T" else cells(ops)).hex()
        if ours != want:
            differ += 1
            if differ <= 10:
                print("differs:", line.strip(), "\n  want", want)
    print(f"checked {checked}, {differ} differ")
    return 1 if differ else 0


if __name__ == "__main__":
    sys.exit(main())
