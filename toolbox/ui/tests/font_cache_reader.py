#!/usr/bin/env python3
"""Reads a font preview cache file from its layout alone and checks it.

Usage: font_cache_reader.py FILE [PNG_FOLDER]

The layout (integers little-endian): an 18-byte header ("ORF4", state,
first free block, index offset, 16-bit count); blocks from offset 18 up to
the terminator, the 32-bit value -1 at (index offset - 4); then count index
entries of 41 bytes (name 32 bytes zero-padded, kind byte, 4 unused bytes,
block offset), and nothing after them. A block: link (0 in use, else the
next free block, the terminator ending the chain), size of the bits, a
24-byte BITMAP record (type, width, height, width in bytes: 32-bit each;
planes, bits per pixel: 16-bit each; a 32-bit pointer slot), then the bits.

Prints one line per entry: name, kind, offset, width, height, then the
pixels row by row as 0 (black) and 1 (white), taken through PIL from the
preview saved as PNG. Exits 1 with a message at the first fault.
"""
import os
import struct
import sys

from PIL import Image


def fail(message):
    print("FAULT: " + message)
    sys.exit(1)


def kind_rank(kind):
    return {4: 0, 8: 1}.get(kind, 2)


def main():
    data = open(sys.argv[1], "rb").read()
    png_folder = sys.argv[2] if len(sys.argv) > 2 else None
    if len(data) < 22 or data[:4] != b"ORF4":
        fail("no signature")
    state, first_free, index_offset, count = struct.unpack_from("<iIIH", data, 4)
    if state != 0:
        fail("state %d" % state)
    if len(data) != index_offset + 41 * count:
        fail("file size %d, index ends at %d" % (len(data), index_offset + 41 * count))
    terminator = index_offset - 4
    if terminator < 18 or struct.unpack_from("<i", data, terminator)[0] != -1:
        fail("no terminator at %d" % terminator)

    def block(offset):
        if offset < 18 or offset + 32 > terminator:
            fail("block at %d outside the area" % offset)
        link, size = struct.unpack_from("<II", data, offset)
        if offset + 32 + size > terminator:
            fail("block at %d runs past the area" % offset)
        return link, size

    used = []  # (start, end) of every block, used or free
    free = []
    at = first_free
    while at != terminator:
        if at in free:
            fail("free chain visits %d twice" % at)
        link, size = block(at)
        free.append(at)
        used.append((at, at + 32 + size))
        at = link

    entries = []
    for i in range(count):
        raw = data[index_offset + 41 * i: index_offset + 41 * (i + 1)]
        name = raw[:32].split(b"\0")[0].decode("cp1252")
        kind = raw[32]
        (offset,) = struct.unpack_from("<I", raw, 37)
        entries.append((name, kind, offset))
    for a, b in zip(entries, entries[1:]):
        key_a = (a[0].lower(), kind_rank(a[1]))
        key_b = (b[0].lower(), kind_rank(b[1]))
        if key_a > key_b:
            fail("index out of order: %r before %r" % (a[:2], b[:2]))

    lines = []
    for n, (name, kind, offset) in enumerate(entries):
        link, size = block(offset)
        if link != 0:
            fail("%s: block in use with link %d" % (name, link))
        used.append((offset, offset + 32 + size))
        bm_type, width, height, width_bytes, planes, bits_pixel, pointer = struct.unpack_from(
            "<iiiiHHI", data, offset + 8)
        if planes != 1 or bits_pixel != 1 or pointer != 0 or height * width_bytes != size:
            fail("%s: record disagrees with its block" % name)
        if width <= 0 or width_bytes * 8 < width:
            fail("%s: width %d in rows of %d bytes" % (name, width, width_bytes))
        bits = data[offset + 32: offset + 32 + size]
        image = Image.frombytes("1", (width, height), bits, "raw", "1", width_bytes)
        if png_folder:
            path = os.path.join(png_folder, "preview_%d.png" % n)
            image.save(path)
            image = Image.open(path).convert("1")
        pixels = "".join("1" if p else "0" for p in image.getdata())
        lines.append("%s|%d|%d|%d|%d|%s" % (name, kind, offset, width, height, pixels))

    used.sort()
    for (s1, e1), (s2, e2) in zip(used, used[1:]):
        if s2 < e1:
            fail("blocks at %d and %d overlap" % (s1, s2))
    print("free %d" % len(free))
    for line in lines:
        print(line)


main()
