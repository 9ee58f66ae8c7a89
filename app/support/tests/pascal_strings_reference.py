#!/usr/bin/env python3
"""Length-prefixed string routines, written from their description.

Reads one case a line (routine name, then its arguments: strings and byte
buffers in hex, numbers in decimal, tab-separated) and prints the expected
result a line: a string's or written buffer's bytes in hex, or a number.
Results are cut at 255 characters; positions outside the text are clamped.
"""
import sys

LONGEST = 255


def pstr(text):
    return bytes([len(text)]) + text


def text_of(h):
    b = bytes.fromhex(h)
    return b[1:1 + b[0]]


def cut(text):
    return pstr(text[:LONGEST])


def copy_max(text, maximum):
    """What a copy into maximum bytes writes."""
    if maximum < 1:
        return b""
    out = pstr(text[:maximum - 1])
    if not text and maximum >= 2:
        out += b"\x00"
    return out


def splice(text, position, inserted):
    at = min(max(position, 1), len(text) + 1)
    return cut(text[:at - 1] + inserted + text[at - 1:])


def canonical(text):
    text = text.upper()
    while b"  " in text:
        text = text.replace(b"  ", b" ", 1)
    if text.endswith(b" "):
        text = text[:-1]
    return pstr(text)


def find_doubled(c, text):
    for i in range(len(text) - 1):
        if text[i] == c and text[i + 1] == c:
            return i + 1
    return 0


def greater(a, b):
    """a after b when b takes a's first character."""
    if a and b:
        b = a[:1] + b[1:]
    shorter = min(len(a), len(b))
    if a[:shorter] != b[:shorter]:
        return a[:shorter] > b[:shorter]
    return len(a) > len(b)


def run(fields):
    op, args = fields[0], fields[1:]
    if op == "copy":
        t = text_of(args[0])
        return (pstr(t) if t else b"\x00\x00").hex()
    if op == "copymax":
        return copy_max(text_of(args[0]), int(args[1])).hex()
    if op == "copyiffits":
        t, m = text_of(args[0]), int(args[1])
        if len(t) + 1 > m:
            return copy_max(b"", min(m, 1)).hex()
        return copy_max(t, m).hex()
    if op == "copyz":
        return cut(text_of(args[0]) + b"\x00").hex()
    if op == "appendchar":
        return cut(text_of(args[0]) + bytes([int(args[1])])).hex()
    if op == "concat":
        return cut(b"".join(text_of(a) for a in args)).hex()
    if op == "insert":
        return splice(text_of(args[1]), int(args[2]), text_of(args[0])).hex()
    if op == "insertchar":
        return splice(text_of(args[1]), int(args[2]), bytes([int(args[0])])).hex()
    if op == "delete":
        t, p, n = text_of(args[0]), int(args[1]), int(args[2])
        first, last = max(p, 1), min(p + n - 1, len(t))
        if first <= last:
            t = t[:first - 1] + t[last:]
        return pstr(t).hex()
    if op == "findchar":
        return str(text_of(args[1]).find(bytes([int(args[0])])) + 1)
    if op == "findinbuffer":
        buf, count = bytes.fromhex(args[1]), int(args[2])
        return str(buf[:max(count, 0)].find(bytes([int(args[0])])) + 1)
    if op == "finddoubled":
        return str(find_doubled(int(args[0]), text_of(args[1])))
    if op == "canonical":
        return canonical(text_of(args[0])).hex()
    if op == "trim":
        return pstr(text_of(args[0]).rstrip(b" ")).hex()
    if op == "greater":
        return "1" if greater(text_of(args[0]), text_of(args[1])) else "0"
    raise SystemExit("unknown routine " + op)


for line in sys.stdin:
    line = line.rstrip("\n")
    if line:
        print(run(line.split("\t")))
