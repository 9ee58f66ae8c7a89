#!/usr/bin/env python3
"""Decodes a database file's window state (2/6, 34 bytes), record count
(2/4, 6 bytes), file options (2/24, 54 bytes) and usage statistics
(2/252, 236 bytes) from the lines document_keys.py prints ("PATH HEX"),
read on standard input. Written from the records' byte tables alone:

  window state (a plain value: its length is byte 0): 0 length 33, 1 sort state, 2 state byte, 3 zero, 4 the
    window rectangle (top, left, bottom, right, 16-bit big-endian), 12 its
    copy, 20 the 32-bit flags, 24 ruler unit, 25 second unit, 26 grid
    spacing, 28 the T-square (vertical, then horizontal), 32 the settings
    word (not swapped: low byte first).
  record count (a plain value too): length 5, an unused byte, the 32-bit count.
  file options: length 53, a byte, the 16-bit option word, four 6-byte
    entries at 4, 10, 16 and 22.
  statistics: 59 signed 32-bit big-endian numbers.

Prints one "name value" line per field; exits 1 when a record has the
wrong length or length byte.
"""
import struct
import sys


def main():
    values = {}
    for line in sys.stdin:
        words = line.split()
        if len(words) == 2 and words[0] != "sha256":
            values[words[0]] = words[1]
    out = []
    # The window state and the record count are plain values: the length
    # byte the tables start with is the entry's own length.
    raw = bytes.fromhex(values.get("2/6", ""))
    state = bytes([len(raw)]) + raw
    if len(state) != 34 or state[0] != 33 or state[3] != 0:
        print("window state: bad", len(state))
        return 1
    top, left, bottom, right = struct.unpack_from(">4h", state, 4)
    copy = struct.unpack_from(">4h", state, 12)
    flags, = struct.unpack_from(">I", state, 20)
    grid, tv, th = struct.unpack_from(">3h", state, 26)
    settings, = struct.unpack_from("<H", state, 32)
    out += [("sort", state[1]), ("state_byte", state[2]),
            ("rect", "%d,%d,%d,%d" % (left, top, right, bottom)),
            ("rect_copy_same", int(copy == (top, left, bottom, right))),
            ("flags", "%08x" % flags), ("unit", state[24]), ("second_unit", state[25]),
            ("grid", grid), ("tsquare", "%d,%d" % (th, tv)), ("settings", settings)]
    raw = bytes.fromhex(values.get("2/4", ""))
    count = bytes([len(raw)]) + raw
    if len(count) != 6 or count[0] != 5:
        print("record count: bad", len(count))
        return 1
    out.append(("record_count", struct.unpack_from(">i", count, 2)[0]))
    options = bytes.fromhex(values.get("2/24", ""))
    if len(options) != 54 or options[0] != 53:
        print("file options: bad", len(options))
        return 1
    out.append(("options", "%04x" % struct.unpack_from(">H", options, 2)[0]))
    stats = bytes.fromhex(values.get("2/252", ""))
    if len(stats) != 236:
        print("statistics: bad", len(stats))
        return 1
    numbers = struct.unpack(">59i", stats)
    for n in (0, 1, 3, 4, 5, 7, 8, 11, 13, 15, 16):
        out.append(("stat%d" % n, numbers[n]))
    for name, value in out:
        print(name, value)
    return 0


if __name__ == "__main__":
    sys.exit(main())
