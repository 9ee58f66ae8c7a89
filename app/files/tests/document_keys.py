#!/usr/bin/env python3
"""The values of a few keys of a database file, and the file's SHA-256,
read from the bytes on disk by a reader written from docs/FILE_FORMAT.md
(sections 1 to 5: blocks, entries, the leaf chain) and nothing else.

    document_keys.py FILE PATH...
    document_keys.py --all FILE


PATH is a key path in the page's notation: small decimal numbers for the
one-byte keys, joined by "/" (2/4 is the key 04 inside the level 02).
Prints "sha256 HEX", then one line per path: "PATH HEX" for a value,
"PATH key" for a key without a value, "PATH level" for a sub-level, and
"PATH none" when the file does not hold it. With --all, every path the
file holds in the order its leaves hold them, one line each: the keys in
hex joined by "/" (a key of several bytes stays one segment), then the
value in hex, "key" or "level". Exits 1 when the leaves do not decode (a
block that is no leaf, an entry running past its block, a level closed
that was never opened).
"""
import hashlib
import sys

BLOCK = 1024
AREA = 14  # the entry area starts after the block header
FIRST_LEAF = 2


class Damaged(Exception):
    pass


def block(data, n):
    start = (n + 1) * BLOCK
    if start + BLOCK > len(data):
        raise Damaged(f"block {n} lies past the end of the file")
    return data[start : start + BLOCK]


def entries(raw, first, used):
    """(kind, key, value) of the block's own entries; kind "value", "key",
    "open" or "close"."""
    area = raw[AREA : AREA + used]
    at = first - 1
    while at < len(area):
        wide = area[at] == 0xFF
        if wide:
            at += 1
        kind, n = area[at] >> 6, area[at] & 0x3F
        at += 1
        if kind == 3 and n == 0:
            yield "close", b"", None
            continue
        if kind == 1:
            key = bytes([n])
        else:
            key = area[at : at + n]
            at += n
        if kind in (0, 1):
            size = 2 if wide else 1
            length = int.from_bytes(area[at : at + size], "big")
            at += size
            value = area[at : at + length]
            at += length
            if at > len(area):
                raise Damaged("an entry runs past its block")
            yield "value", key, value
        elif kind == 2:
            yield "key", key, None
        else:
            yield "open", key, None


def read_keys(data):
    """Every path of the file: value bytes, "key" or "level", in the order
    the leaves hold them."""
    keys = {}
    open_levels = []
    seen = set()
    n = FIRST_LEAF
    while n != 0:
        if n in seen:
            raise Damaged(f"the leaf chain returns to block {n}")
        seen.add(n)
        raw = block(data, n)
        level = int.from_bytes(raw[0:2], "big")
        if level != 0:
            raise Damaged(f"block {n} in the leaf chain is of level {level}")
        next_block = int.from_bytes(raw[6:10], "big")
        first = int.from_bytes(raw[10:12], "big")
        used = int.from_bytes(raw[12:14], "big")
        if used > BLOCK - AREA or first < 1:
            raise Damaged(f"block {n}: used {used}, first {first}")
        for kind, key, value in entries(raw, first, used):
            if kind == "close":
                if open_levels:
                    open_levels.pop()
                continue
            path = tuple(open_levels) + (bytes(key),)
            if kind == "open":
                keys[path] = "level"
                open_levels.append(bytes(key))
            else:
                keys[path] = "key" if value is None else bytes(value)
        n = next_block
    return keys


def list_all(name):
    data = open(name, "rb").read()
    try:
        keys = read_keys(data)
    except Damaged as e:
        print("damaged:", e)
        return 1
    for path, found in keys.items():
        shown = found if isinstance(found, str) else found.hex() or "empty"
        print("/".join(key.hex() for key in path), shown)
    return 0


def main():
    if sys.argv[1] == "--all":
        return list_all(sys.argv[2])
    data = open(sys.argv[1], "rb").read()
    print("sha256", hashlib.sha256(data).hexdigest())
    try:
        keys = read_keys(data)
    except Damaged as e:
        print("damaged:", e)
        return 1
    for text in sys.argv[2:]:
        path = tuple(bytes([int(part)]) for part in text.split("/"))
        found = keys.get(path)
        if found is None:
            print(text, "none")
        elif isinstance(found, str):
            print(text, found)
        else:
            print(text, found.hex())
    return 0


if __name__ == "__main__":
    sys.exit(main())
