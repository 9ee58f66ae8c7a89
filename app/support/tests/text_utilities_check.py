#!/usr/bin/env python3
"""Checks the shared text utilities against an implementation written from
their descriptions. Each input line is one call and what the program
answered, tab-separated, byte texts in hex:

    P  source  encoded               letter pairs (version 1, 'A' + nibble)
    S  key  plain  scrambled         scrambling, running byte from 0x5A
    M  keep  text  stripped          mnemonic marks removed
    F  quote  returns  text  folded  comparison signs folded (Mac Roman)
    L  text  value                   decimal value of a text
    C  text  count                   lines of a return-separated list
    G  text  n  position  ok  line  after    one step through a list
    Q  text  string  offset  number  after   a line found (and removed)

Prints "checked N" and exits 0 when every line agrees."""
import sys

START = 0x5A
RETURN = b"\r"
END = 0x7FFFFFFF


def encode_pairs(source):
    out = bytearray([1])
    for b in source:
        out += bytes([ord("A") + (b >> 4), ord("A") + (b & 15)])
    return bytes(out)


def scramble(plain, key):
    out, r = bytearray(), START
    for i, c in enumerate(plain, 1):
        r ^= c ^ ((key >> (i % 32)) & 0xFF)
        out.append(r)
    return bytes(out)


def strip(text, keep):
    out, i = bytearray(), 0
    while i < len(text):
        c = text[i]
        if c != ord("&"):
            out.append(c)
        elif i + 1 < len(text) and text[i + 1] == ord("&") and keep:
            out += b"&&"
            i += 1
        elif i + 1 < len(text):
            i += 1
            out.append(text[i])
        i += 1
    return bytes(out)


def fold(text, quote, returns):
    signs = {"\u2264": "<=", "\u2265": ">=", "\u2260": "<>"}
    out, inside = [], False
    for ch in text.decode("mac_roman"):
        if quote and ch == '"':
            inside = not inside
        if returns and ch == "\r":
            continue
        out.append(signs[ch] if ch in signs and not inside else ch)
    return "".join(out).encode("mac_roman")


def to_long(text):
    value, negative = 0, False
    for c in text:
        if 48 <= c <= 57:
            value = (value * 10 + c - 48) & 0xFFFFFFFF
        elif c == ord("-") and value == 0:
            negative = True
    if negative:
        value = (-value) & 0xFFFFFFFF
    return value - (1 << 32) if value >= 1 << 31 else value


def lines_of(text):
    """(start, end) of each line; end is the return's offset or the size."""
    parts, start = [], 0
    while start < len(text):
        r = text.find(RETURN, start)
        end = r if r >= 0 else len(text)
        parts.append((start, end))
        start = end + 1
    return parts


def step(text, n, position):
    """(ok, line, position after)."""
    lines = lines_of(text)
    if n >= 1:
        if position == END or position < 0:
            return False, b"", position
        if position >= len(text):
            return False, b"", END
        # The line at the position is line 1; lines n - 1 further on.
        start = position
        for _ in range(n - 1):
            r = text.find(RETURN, start)
            if r < 0 or r + 1 == len(text):
                return False, b"", position
            start = r + 1
        r = text.find(RETURN, start)
        end = r if r >= 0 else len(text)
        return True, text[start:end][:254], end + 1
    if position == END:
        current = len(lines)
    elif position >= len(text):
        current = len(lines) - 1
    else:
        before = [i for i, (s, e) in enumerate(lines) if e < position]
        current = before[-1] if before else -1
    wanted = current + n
    if wanted < 0 or wanted >= len(lines):
        return False, b"", position
    s, e = lines[wanted]
    return True, text[s:e][:254], e + 1


def find(text, string):
    lines = lines_of(text)
    for number, (s, e) in enumerate(lines, 1):
        if text[s:e].lower() == string.lower():
            cut = min(e + 1, len(text))
            return s, number, text[:s] + text[cut:]
    return -1, len(lines) + 1, text


def main():
    checked, faults = 0, []
    for number, raw in enumerate(sys.stdin, 1):
        f = raw.rstrip("\n").split("\t")
        h = bytes.fromhex
        kind = f[0]
        if kind == "P":
            # More than 127 bytes do not fit a length-prefixed string: refused.
            want = encode_pairs(h(f[1])) if len(f[1]) <= 254 else b""
            ok = h(f[2]) == want
            ok = ok and (not want or bytes(
                ((want[1 + 2 * i] - 65) * 16 + want[2 + 2 * i] - 65) & 0xFF
                for i in range((len(want) - 1) // 2)) == h(f[1]))
        elif kind == "S":
            ok = scramble(h(f[2]), int(f[1])) == h(f[3])
        elif kind == "M":
            ok = strip(h(f[2]), f[1] == "1") == h(f[3])
        elif kind == "F":
            ok = fold(h(f[3]), f[1] == "1", f[2] == "1") == h(f[4])
        elif kind == "L":
            ok = to_long(h(f[1])) == int(f[2])
        elif kind == "C":
            ok = len(lines_of(h(f[1]))) == int(f[2])
        elif kind == "G":
            got = (f[4] == "1", h(f[5]), int(f[6]))
            ok = step(h(f[1]), int(f[2]), int(f[3])) == got
        elif kind == "Q":
            ok = find(h(f[1]), h(f[2])) == (int(f[3]), int(f[4]), h(f[5]))
        else:
            ok = False
        checked += 1
        if not ok:
            faults.append(f"line {number}: {raw.strip()}")
    for fault in faults[:20]:
        print(fault)
    print(f"checked {checked}, {len(faults)} differ")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
