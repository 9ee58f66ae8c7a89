#!/usr/bin/env python3
"""The default tab order of one layout, computed from qxdump's listing of a
database file (qxdump --values 0 --no-verify FILE) by a reader written from
docs/FILE_FORMAT.md: every repetition of every field object that takes part
(kind 0, state bit 7 clear, display style not 3), at its rectangle (the
object's rectangle cut into as many steps as it shows repetitions, down, or
across for a negative count), sorted by top, then left, then object index.

    qxdump --values 0 --no-verify FILE | tab_default_order.py LAYOUT_TESTS LAYOUT

LAYOUT_TESTS is the folder of layout_objects_reader.py (its listing reader
is shared); LAYOUT the layout's key in hex. Prints "object repetition" per
box in the order. Exits 1 without an object list.
"""
import struct
import sys

ENTRY = 50
MAX_REPETITIONS = 1000


def boxes(objects):
    out = []
    for index in range(len(objects) // ENTRY):
        e = objects[index * ENTRY : (index + 1) * ENTRY]
        top, left, bottom, right = struct.unpack(">4h", e[0:8])
        top, bottom = min(top, bottom), max(top, bottom)
        left, right = min(left, right), max(left, right)
        kind, state, display = e[16], e[17], e[35]
        if kind != 0 or state & 0x80 or display == 3:
            continue
        (word,) = struct.unpack(">h", e[30:32])
        shown = min(max(abs(word), 1), MAX_REPETITIONS)
        across = word < 0
        step = int((right - left) / shown) if across else int((bottom - top) / shown)
        for n in range(shown):
            t = top + (0 if across else n * step)
            l = left + (n * step if across else 0)
            out.append(((t, l, index), (index, n + 1)))
    return [box for _, box in sorted(out)]


def main():
    sys.path.insert(0, sys.argv[1])
    import layout_objects_reader as reader

    layout = bytes.fromhex(sys.argv[2])
    values = reader.leaf_values(sys.stdin.read())
    objects = reader.long_value(values, (b"\x04", b"\x05", layout, b"\x04"))
    if objects is None or len(objects) % ENTRY:
        print("no object list", file=sys.stderr)
        return 1
    for obj, rep in boxes(objects):
        print(obj, rep)
    return 0


if __name__ == "__main__":
    sys.exit(main())
