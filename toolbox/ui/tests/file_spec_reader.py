#!/usr/bin/python3
"""Reads a FileSpec record (526 bytes) from its description: bytes 0-255 the
name, length-prefixed in the Macintosh character set; byte 264 the kind (1 a
local path); from byte 266 the folder, a zero-terminated Windows path ending
in a backslash.  Given the record's file and the full path the user chose,
checks with ntpath that the record names that file, and prints name and
folder.  Exit status 0 when they agree."""
import ntpath
import sys


def main():
    record = open(sys.argv[1], "rb").read()
    chosen = sys.argv[2]
    if len(record) != 526:
        print("record of %d bytes" % len(record))
        return 1
    name = record[1:1 + record[0]].decode("mac_roman")
    kind = record[264]
    folder = record[266:].split(b"\0", 1)[0].decode("cp1252")
    print(name)
    print(folder)
    ok = (kind == 1 and name == ntpath.basename(chosen)
          and ntpath.normcase(folder) == ntpath.normcase(ntpath.dirname(chosen) + "\\")
          and ntpath.join(folder, name) == chosen)
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
