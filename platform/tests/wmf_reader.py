#!/usr/bin/env python3
"""Walks a Windows metafile as its format documents it and checks that the
header agrees with the records.

    wmf_reader.py FILE...

A file may start with the 22-byte placeable header (key 0x9AC6CDD7, whose
checksum is checked too). For each file prints one line
"<file>: words=<n> objects=<n> largest=<n> records=<n>" and then each
disagreement found; exits 1 when there was any.

The header: type (1 memory, 2 disk), header size 9 (words), version 0x0300,
size of the whole metafile in words (DWORD), number of objects (the largest
object table the records need), largest record in words (DWORD), 0.
Records: size in words (DWORD, the 3 words of size and function included),
function (WORD), parameters; the last record is META_EOF (size 3, 0).
Objects take the lowest free table slot when made and leave it at
META_DELETEOBJECT.
"""
import struct
import sys

PLACEABLE_KEY = 0x9AC6CDD7
EOF = 0x0000
DELETEOBJECT = 0x01F0
CREATORS = {0x00F7, 0x01F9, 0x02FA, 0x02FB, 0x02FC, 0x0142, 0x06FF}


def check(data):
    problems = []
    if len(data) >= 22 and struct.unpack_from("<I", data, 0)[0] == PLACEABLE_KEY:
        words = struct.unpack_from("<10H", data, 0)
        checksum = 0
        for w in words:
            checksum ^= w
        if checksum != struct.unpack_from("<H", data, 20)[0]:
            problems.append("placeable header checksum")
        data = data[22:]
    if len(data) < 18:
        return None, ["shorter than a header"]
    mtype, header, version, size, objects, largest, params = struct.unpack_from("<HHHIHIH", data, 0)
    if mtype not in (1, 2):
        problems.append("type %d" % mtype)
    if header != 9:
        problems.append("header size %d" % header)
    if version not in (0x0100, 0x0300):
        problems.append("version %#x" % version)
    if params != 0:
        problems.append("parameter count %d" % params)
    at, seen_largest, records, slots, table = 18, 0, 0, [], 0
    ended = False
    while at + 6 <= len(data):
        rsize, function = struct.unpack_from("<IH", data, at)
        if rsize < 3 or at + 2 * rsize > len(data):
            problems.append("record at byte %d: size %d past the end" % (at, rsize))
            break
        records += 1
        seen_largest = max(seen_largest, rsize)
        if function in CREATORS:
            if None in slots:
                slots[slots.index(None)] = True
            else:
                slots.append(True)
            table = max(table, len(slots))
        elif function == DELETEOBJECT:
            if rsize < 4:
                problems.append("short DELETEOBJECT")
            else:
                slot = struct.unpack_from("<H", data, at + 6)[0]
                if slot >= len(slots) or slots[slot] is None:
                    problems.append("DELETEOBJECT of empty slot %d" % slot)
                else:
                    slots[slot] = None
        at += 2 * rsize
        if function == EOF:
            ended = rsize == 3
            break
    if not ended:
        problems.append("no META_EOF record of 3 words")
    if at != len(data):
        problems.append("%d bytes after the last record" % (len(data) - at))
    if size != at // 2:
        problems.append("size %d words, records end at %d" % (size, at // 2))
    if objects != table:
        problems.append("objects %d, records need %d" % (objects, table))
    if largest != seen_largest:
        problems.append("largest record %d, found %d" % (largest, seen_largest))
    summary = "words=%d objects=%d largest=%d records=%d" % (size, objects, largest, records)
    return summary, problems


def main(paths):
    bad = False
    for path in paths:
        with open(path, "rb") as f:
            summary, problems = check(f.read())
        print("%s: %s" % (path, summary))
        for p in problems:
            print("  " + p)
            bad = True
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
