"""Checks what the program's Status and design functions answered against
what Python computes from the same inputs.

Each input line is a kind and tab-separated fields, the program's answer
last:
  date   unix-millis  utc-offset-minutes  day-number
  time   unix-millis  utc-offset-minutes  seconds
  recordid  key-bytes-hex  number
  filesize  path  number
  version   version-dword  decimal-separator  text
  fieldtype definition-hex  text
  fieldnames  key-hex:name-hex ...  list-hex
Prints each disagreement and exits 1 when there was one.
"""
import datetime
import os
import sys

CLASSES = {1: "Standard ", 2: "StoredCalc ", 3: "Summary ", 4: "UnstoredCalc ", 5: "Global "}
TYPES = {1: "Text ", 2: "Number ", 3: "Date ", 4: "Time ", 5: "Container "}
REPEATING = 1 << 9


def local_moment(millis, offset):
    return datetime.datetime(1970, 1, 1) + datetime.timedelta(
        milliseconds=int(millis) + int(offset) * 60000)


def field_type(definition):
    # Stored summary: class, type, index flags, language, code set, access,
    # then options 1, options 2 and repetitions, 16 bits most significant first.
    field_class, field_type_byte, index = definition[0], definition[1], definition[2]
    options1 = int.from_bytes(definition[6:8], "big")
    repetitions = int.from_bytes(definition[10:12], "big")
    if field_class not in CLASSES or field_type_byte not in TYPES:
        return ""
    return (CLASSES[field_class] + TYPES[field_type_byte] +
            ("Indexed " if index & 1 else "Unindexed ") +
            str(repetitions if options1 & REPEATING else 1))


def expected(kind, fields):
    if kind == "date":
        return str(local_moment(fields[0], fields[1]).toordinal())
    if kind == "time":
        m = local_moment(fields[0], fields[1])
        return str(m.hour * 3600 + m.minute * 60 + m.second)
    if kind == "recordid":
        return str(int.from_bytes(bytes.fromhex(fields[0]), "big"))
    if kind == "filesize":
        return str(os.path.getsize(fields[0]))
    if kind == "version":
        word = int(fields[0]) & 0xFFFF
        major, minor = word & 0xFF, word >> 8
        return "" if word == 0 else "%d%s%d" % (major, fields[1], minor)
    if kind == "fieldtype":
        return field_type(bytes.fromhex(fields[0]))
    if kind == "fieldnames":
        pairs = [p.split(":") for p in fields[0].split(" ") if p]
        names = [bytes.fromhex(n) for k, n in sorted(pairs, key=lambda p: bytes.fromhex(p[0]))]
        return b"\r".join(names).hex()
    raise ValueError(kind)


def main():
    failures = 0
    lines = 0
    for line in sys.stdin:
        parts = line.rstrip("\n").split("\t")
        kind, fields, ours = parts[0], parts[1:-1], parts[-1]
        want = expected(kind, fields)
        lines += 1
        if want != ours:
            failures += 1
            print("%s %s: ours %r, expected %r" % (kind, fields, ours, want))
    print("%d lines, %d disagree" % (lines, failures))
    return 1 if failures or lines == 0 else 0


if __name__ == "__main__":
    sys.exit(main())
