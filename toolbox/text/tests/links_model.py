#!/usr/bin/env python3
"""A model of link recognition in the styled-text editor, written from its
rules and not from the code, and urllib.parse reading what it finds.

Input (a file named on the command line): the first line is the text in
hexadecimal (Macintosh bytes); each further line is "START END FROM TO",
a selection and the link the editor found there (-1 -1 for none). The
model finds the link at each selection; every link found must be read by
urllib.parse as its scheme and a location. "ok N LINKS" when all agree,
else the first difference and exit status 1.
"""
import sys
from urllib.parse import urlsplit

SCHEMES = (b"ftp://", b"http://", b"https://", b"file://", b"mailto:", b"news://")


def find(text, start, end):
    lo, hi = sorted((start, end))
    if lo == hi:
        while lo > 0 and text[lo - 1] >= 33 and text[lo - 1] != ord("<"):
            lo -= 1
        while hi < len(text) and text[hi] >= 33 and text[hi] != ord(">"):
            hi += 1
    while lo < hi and text[lo] < 33:
        lo += 1
    while hi > lo and text[hi - 1] < 33:
        hi -= 1
    candidate = bytes(text[lo:hi]).lower() if lo < hi else b""
    # Only ASCII letters fold: bytes.lower() leaves the upper half alone.
    if any(candidate.startswith(s) for s in SCHEMES):
        return lo, hi
    return -1, -1


def main():
    with open(sys.argv[1]) as f:
        lines = f.read().split("\n")
    text = bytes.fromhex(lines[0])
    count = links = 0
    for line in lines[1:]:
        if not line:
            continue
        start, end, got_from, got_to = map(int, line.split())
        want = find(text, start, end)
        if want != (got_from, got_to):
            print(f"selection {start} {end}: model {want}, editor {(got_from, got_to)}")
            return 1
        count += 1
        if want[0] >= 0:
            links += 1
            link = text[want[0]:want[1]].decode("latin-1")
            parts = urlsplit(link)
            location = parts.netloc or parts.path
            if not parts.scheme or not location:
                print(f"urllib.parse reads {link!r} as {parts}")
                return 1
    print(f"ok {count} {links}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
