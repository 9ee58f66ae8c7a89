#!/usr/bin/env python3
"""Reads the clipboard blocks a drag offers, written from their description
alone, and checks that each gives back the flavor's bytes.

Usage: drag_blocks.py FOLDER. The folder holds pairs NAME.block (the block
as the data object handed it out) and NAME.data (the bytes the flavor was
given); NAME starts with "text" or "pict".

- A length-prefixed block ("text"): a 32-bit little-endian count, the data,
  then zeros up to twice the data and the count's four bytes.
- A picture block ("pict"): when its first two bytes, read big-endian, name
  an offset with the tag "PICT" and two more bytes inside the block, the
  picture is the block up to that offset with its first two bytes taken from
  the two bytes after the tag, and the block is zeros from there up to twice
  the picture and six bytes; otherwise the block is the picture itself.
"""
import pathlib
import struct
import sys


def read_text(block):
    (count,) = struct.unpack_from("<i", block, 0)
    if count < 0 or 4 + count > len(block):
        raise ValueError(f"count {count} outside a block of {len(block)} bytes")
    if len(block) != 2 * count + 4 or any(block[4 + count:]):
        raise ValueError("the block is not twice the data, zero-filled")
    return block[4:4 + count]


def read_pict(block):
    if len(block) < 2:
        return block
    (off,) = struct.unpack_from(">H", block, 0)
    if off < 2 or off + 6 > len(block) or block[off:off + 4] != b"PICT":
        return block
    if len(block) != 2 * off + 6 or any(block[off + 6:]):
        raise ValueError("the block is not twice the picture and six bytes, zero-filled")
    return block[off + 4:off + 6] + block[2:off]


def main():
    folder = pathlib.Path(sys.argv[1])
    failures = []
    blocks = sorted(folder.glob("*.block"))
    for path in blocks:
        data = path.with_suffix(".data").read_bytes()
        reader = read_text if path.name.startswith("text") else read_pict
        try:
            got = reader(path.read_bytes())
        except ValueError as e:
            failures.append(f"{path.stem}: {e}")
            continue
        if got != data:
            failures.append(f"{path.stem}: {len(got)} bytes recovered, {len(data)} given")
    for f in failures:
        print(f)
    print(f"{len(blocks)} blocks read, {len(failures)} wrong")
    return 1 if failures or not blocks else 0


if __name__ == "__main__":
    sys.exit(main())
