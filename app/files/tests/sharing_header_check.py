#!/usr/bin/env python3
"""Reads the sharing header of a database file, from its description in
docs/FILE_FORMAT.md alone: 460 bytes at offset 1024, a name of at most 31
characters in 32 bytes, 224 zero bytes, six 34-byte address entries (an
address of at most 32 characters, then a protocol byte; 0 ends the list).

Prints "bytes HEX" (the 460 bytes), then "none" for a header that names no
file (cleared, or a length out of bounds), else "name NAME" and one line
"entry ADDRESS PROTOCOL" per entry before the end mark. Exits 1 when the
file is too short or the zero run holds anything else."""
import sys


def main():
    with open(sys.argv[1], "rb") as f:
        f.seek(1024)
        header = f.read(460)
    if len(header) != 460:
        print("short file")
        return 1
    print("bytes " + header.hex())
    if any(header[32:256]):
        print("the 224 bytes after the name are not zero")
        return 1
    n = header[0]
    if n == 0 or n > 31:
        print("none")
        return 0
    print("name " + header[1:1 + n].decode("mac_roman"))
    for i in range(6):
        entry = header[256 + 34 * i:256 + 34 * (i + 1)]
        if entry[33] == 0:
            break
        if entry[0] > 32:
            print("none")
            return 0
        print("entry %s %d" % (entry[1:1 + entry[0]].decode("mac_roman"), entry[33]))
    return 0


if __name__ == "__main__":
    sys.exit(main())
