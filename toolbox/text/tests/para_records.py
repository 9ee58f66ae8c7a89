#!/usr/bin/env python3
"""Reads a stored paragraph style or paragraph scrap with struct, from the
format's tables alone, and prints its fields.

Paragraph style, 272 bytes, big-endian except the tab count:
  reserved (2 bytes, printed as the two bytes' value big-endian), left
  margin, indent, right margin, line spacing, space before, space after
  (Fixed, int32), justification, units (int16); the tab count (int16,
  little-endian); 20 tab stops of 12 bytes: kind, leader, alignment,
  reserved (int16), position (int32); the count's tabs printed.
Paragraph scrap: element count, total tab count (int16); elements of
  start (int32), the 28 spacing bytes as above, tab count n (int16),
  n tab stops. The scrap's size must be exactly its elements'.

Usage: para_records.py style|scrap FILE
Output, one record per line:
  style:   reserved R / spacing L I R S B A J U / tabs N / tab K L A R P ...
  scrap:   elements N tabs T / element S L I R S B A J U N / tab ...
"""
import struct
import sys

SPACING = struct.Struct(">6ihh")
TAB = struct.Struct(">4hi")


def tabs(data, at, n, out):
    for i in range(n):
        out.append("tab %d %d %d %d %d" % TAB.unpack_from(data, at + i * TAB.size))
    return at + n * TAB.size


def style(data, out):
    if len(data) != 272:
        raise ValueError("a style is 272 bytes, not %d" % len(data))
    (reserved,) = struct.unpack_from(">H", data, 0)
    out.append("reserved %d" % reserved)
    out.append("spacing " + " ".join(str(v) for v in SPACING.unpack_from(data, 2)))
    (n,) = struct.unpack_from("<h", data, 30)
    if not 0 <= n <= 20:
        raise ValueError("tab count %d" % n)
    out.append("tabs %d" % n)
    tabs(data, 32, n, out)


def scrap(data, out):
    elements, total = struct.unpack_from(">hh", data, 0)
    out.append("elements %d tabs %d" % (elements, total))
    at, seen = 4, 0
    for _ in range(elements):
        (start,) = struct.unpack_from(">i", data, at)
        spacing = SPACING.unpack_from(data, at + 4)
        (n,) = struct.unpack_from(">h", data, at + 32)
        out.append("element %d %s %d" % (start, " ".join(str(v) for v in spacing), n))
        at = tabs(data, at + 34, n, out)
        seen += n
    if at != len(data) or seen != total:
        raise ValueError("elements end at %d of %d bytes, %d tabs of %d" % (at, len(data), seen, total))


def main():
    data = open(sys.argv[2], "rb").read()
    out = []
    {"style": style, "scrap": scrap}[sys.argv[1]](data, out)
    print("\n".join(out))
    return 0


if __name__ == "__main__":
    sys.exit(main())
