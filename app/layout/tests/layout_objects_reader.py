#!/usr/bin/env python3
"""The objects of one layout, read from qxdump's listing of a database file
(qxdump --values 0 --no-verify FILE) by a reader written from
docs/FILE_FORMAT.md (sections 4, 5 and 8) and the object list's row there.

    qxdump --values 0 --no-verify FILE | layout_objects_reader.py LAYOUT

LAYOUT is the layout's key in hex (01 for the first). Prints one line per
object, in drawing order: "kind left top right bottom". Exits 1 when the
listing has no such object list or its length is no multiple of 50.
"""
import re
import struct
import sys

ENTRY = 50
LINE = re.compile(r"^( *)(~ )?(.*)$")
HEX = re.compile(r"^((?:[0-9A-F]{2} ?)*)\|")


def hex_bytes(text):
    """The bytes of qxdump's "HH HH |text|" form ("(empty)": none)."""
    if text.startswith("(empty)"):
        return b""
    m = HEX.match(text)
    return bytes.fromhex(m.group(1).replace(" ", "")) if m else None


def leaf_values(listing):
    """{path (tuple of keys): value} of the leaves, blocks in listing order."""
    values = {}
    in_leaves = False
    path = []
    for raw in listing.splitlines():
        if raw.startswith("level "):
            in_leaves = raw.strip() == "level 0"
            continue
        if raw.startswith("block "):
            path = []
            continue
        if not in_leaves or not raw.startswith("  "):
            continue
        body = LINE.match(raw).group(3)
        if body.startswith("( "):
            path.append(hex_bytes(body[2:]))
        elif body == ")":
            if path:
                path.pop()
        elif " = " in body:
            key, value = body.split(" = ", 1)
            values[tuple(path) + (hex_bytes(key),)] = hex_bytes(value)
    return values


def long_value(values, path):
    """A value of up to 366 bytes as itself, else its pieces K/s (serials
    1, 2, ...) joined and cut to the total under K/255."""
    if path in values:
        return values[path]
    total = values.get(path + (b"\xff",))
    if total is None:
        return None
    length = struct.unpack(">I", total[1:5])[0] if len(total) >= 5 else 0
    # The pieces in key order, which the listing keeps.
    pieces = [v for k, v in values.items()
              if k[:-1] == path and k[-1] not in (b"\xff", b"\x00")]
    return b"".join(pieces)[:length]


def main():
    layout = bytes.fromhex(sys.argv[1])
    values = leaf_values(sys.stdin.read())
    objects = long_value(values, (b"\x04", b"\x05", layout, b"\x04"))
    if objects is None or len(objects) % ENTRY:
        print("no object list", file=sys.stderr)
        return 1
    for at in range(0, len(objects), ENTRY):
        top, left, bottom, right = struct.unpack(">4h", objects[at : at + 8])
        print(objects[at + 16], left, top, right, bottom)
    return 0


if __name__ == "__main__":
    sys.exit(main())
