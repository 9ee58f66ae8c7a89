"""Checks Copy Records as Text against Python's csv reader.

Input lines: "R <name> <rep1> <rep2> <rep3> <count>" per record, each value
hex-encoded ("-" for empty), optionally followed by "| <related>..." (the
portal's related values, hex); then "T <clipboard text, hex>". Prints "ok"
or the first difference.
"""
import csv
import io
import sys


def value(h):
    return b"" if h == "-" else bytes.fromhex(h)


def clean(v):
    # Returns inside a value become the line-break byte, tabs blanks.
    return v.replace(b"\r", b"\x0b").replace(b"\t", b" ").decode("cp1252")


expected = []
text = None
for line in sys.stdin:
    parts = line.split()
    if parts[0] == "R":
        own, _, related = " ".join(parts[1:]).partition("|")
        name, r1, r2, r3, count = [value(h) for h in own.split()]
        related = [value(h) for h in related.split()]
        lines = max(1, len(related))
        for n in range(lines):
            row = ["", "", ""] if n else [clean(name), "\x1d".join(clean(r) for r in (r1, r2, r3)), clean(count)]
            if related or "|" in line:
                row.append(clean(related[n]) if n < len(related) else "")
            expected.append(row)
    elif parts[0] == "T":
        text = value(parts[1]).decode("cp1252")

assert text is not None and text.endswith("\0"), "no clipboard text"
rows = list(csv.reader(io.StringIO(text[:-1], newline=""), delimiter="\t", quoting=csv.QUOTE_NONE))
if rows == expected:
    print("ok")
else:
    for i, (got, want) in enumerate(zip(rows, expected)):
        if got != want:
            print("row %d: got %r, want %r" % (i, got, want))
            break
    else:
        print("rows: got %d, want %d" % (len(rows), len(expected)))
