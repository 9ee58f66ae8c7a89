#!/usr/bin/env python3
"""Reads a stored "styl" scrap with struct, from the format's table alone:
a big-endian 16-bit count, then 20-byte elements (start int32; height,
ascent, font int16; face uint16; size int16; red, green, blue uint16).

Usage: style_scrap.py SCRAP EXPECTED
EXPECTED holds one line per element: start height ascent font face size
red green blue. The scrap must read as those elements, and packing them
again must give the scrap's bytes exactly.
"""
import struct
import sys

HEAD = struct.Struct(">h")
ELEMENT = struct.Struct(">ihhhHhHHH")


def main():
    data = open(sys.argv[1], "rb").read()
    expected = [tuple(int(x) for x in line.split()) for line in open(sys.argv[2]) if line.strip()]
    (count,) = HEAD.unpack_from(data, 0)
    if count != len(expected) or len(data) != HEAD.size + count * ELEMENT.size:
        print("count %d, %d bytes; expected %d elements" % (count, len(data), len(expected)))
        return 1
    for i in range(count):
        got = ELEMENT.unpack_from(data, HEAD.size + i * ELEMENT.size)
        if got != expected[i]:
            print("element %d: read %s, expected %s" % (i, got, expected[i]))
            return 1
    packed = HEAD.pack(count) + b"".join(ELEMENT.pack(*e) for e in expected)
    if packed != data:
        print("packed from the table, the bytes differ")
        return 1
    print("%d elements read and written back byte for byte" % count)
    return 0


if __name__ == "__main__":
    sys.exit(main())
