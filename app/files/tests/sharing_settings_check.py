#!/usr/bin/env python3
"""The web views' sharing settings of a database file, decoded from the
bytes on disk: the record at 2/25/1 as docs/FILE_FORMAT.md tables it (a
length byte of 21, a spare byte, the sort mode, a spare byte, then three
layout keys of 6 bytes each, length-prefixed, for the Table View, the
Form View and the Search page), read with document_keys.py's reader.

    sharing_settings_check.py FILE

Prints "sort MODE" and one line per view: "table HEX", "form HEX",
"search HEX" (the key's bytes after its length byte); "none" when the file
holds no record; exits 1 for a record that breaks the table.
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from document_keys import read_keys  # noqa: E402

LENGTH = 21
VIEWS = ("table", "form", "search")


def decode(value):
    # The stored value may come with its length byte or without it.
    if len(value) == LENGTH + 1 and value[0] == LENGTH:
        value = value[1:]
    if len(value) != LENGTH:
        raise ValueError(f"{len(value)} bytes")
    lines = [f"sort {value[1]}"]
    for n, name in enumerate(VIEWS):
        key = value[3 + 6 * n : 3 + 6 * (n + 1)]
        if key[0] > 5:
            raise ValueError(f"{name}: a key of {key[0]} bytes")
        lines.append(f"{name} {key[1 : 1 + key[0]].hex()}")
    return lines


def main():
    keys = read_keys(open(sys.argv[1], "rb").read())
    found = keys.get((bytes([2]), bytes([25]), bytes([1])))
    if found is None:
        print("none")
        return 0
    try:
        print("\n".join(decode(found)))
    except (ValueError, TypeError) as e:
        print("broken:", e)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
