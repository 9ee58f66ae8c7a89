#!/usr/bin/env python3
"""Decodes the requests and replies a guest exchanged with its host, as the
loopback module recorded them ("> hex" a request, "< hex" its reply), from
the tables of the sharing protocol: the head, every field's offset, the
words that travel most significant byte first, and every length.

Usage: wire_check.py RECORD. Prints one line per exchange; exits 1 at the
first fault, naming it."""
import struct
import sys

NO_CURSOR = 0x8080


class Fault(Exception):
    pass


def need(condition, what):
    if not condition:
        raise Fault(what)


def le16(b, at):
    need(at + 2 <= len(b), f"word at {at} past the end")
    return b[at] | b[at + 1] << 8


def be16(b, at):
    need(at + 2 <= len(b), f"word at {at} past the end")
    return b[at] << 8 | b[at + 1]


def pstr(b, at):
    """The length-prefixed string at `at` and the offset after it."""
    need(at < len(b), f"string at {at} past the end")
    end = at + 1 + b[at]
    need(end <= len(b), f"string at {at} runs past the end")
    return bytes(b[at + 1:end]), end


def open_file(q, r):
    name, end = pstr(q, 4)
    need(len(q) == len(name) + 6, "open: length is the name's + 6")
    need(len(r) in (6, 8), "open: reply of 6 or 8 bytes")
    result = be16(r, 4)
    need(result == 0, f"open: result {result:#x} (big-endian at 4)")
    return f"open {name.decode('latin-1')} -> slot {le16(r, 0):#06x} read-only {r[2]}"


def get(q, r):
    key, end = pstr(q, 4)
    need(len(q) == 5 + len(key), "get: length 5 + key")
    if not r:
        return "get: absent"
    n = be16(r, 0)
    need(len(r) == 4 + (n if n else 1), "get: reply length 4 + value (5 when empty)")
    return f"get {n} bytes"


def put(q, r):
    n = be16(q, 4)
    need(n <= 988, "put: value of at most 988 bytes")
    key, end = pstr(q, 6)
    need(len(q) == 7 + len(key) + n, "put: length 7 + key + value (big-endian value length)")
    need(not r, "put: empty reply")
    return f"put {n} bytes"


def delete(q, r):
    key, end = pstr(q, 4)
    need(len(q) == end, "delete: the key ends the request")
    need(r == b"" or r == b"\x01", "delete: empty, or one byte 1")
    return f"delete {'found' if r else 'absent'}"


def step(q, r):
    need(len(q) == 4, "next/prev: length 4")
    if not r:
        return "step: end"
    n = be16(r, 0)
    key, end = pstr(r, 2)
    need(len(r) == len(key) + 3 + (n if n else 1), "step: key + 3 + value (big-endian length)")
    return f"step {len(key)}-byte key, {n} bytes"


def level(q, r, code):
    cursor = le16(q, 4)
    key, end = pstr(q, 6)
    need(len(q) == 7 + len(key), "level: length 7 + key")
    if code == 13:
        need(len(r) == 2, "find level: 2 bytes")
    else:
        need(len(r) in (0, 2), "create level: 0 or 2 bytes")
    got = le16(r, 0) if r else None
    if cursor != NO_CURSOR and r:
        need(got in (cursor, NO_CURSOR), "level: the cursor named, or none")
    return f"level {code} cursor {cursor:#06x} -> {got if got is None else hex(got)}"


def cursor(q, r):
    need(len(q) == 6, "cursor request: length 6")
    need(len(r) in (0, 2), "cursor request: 0 or 2 bytes")
    return f"cursor {le16(q, 4):#06x}"


def plain(q, r):
    need(len(q) == 4, "no parameters: length 4")
    need(not r, "empty reply")
    return "plain"


def hello(q, r):
    at = 4
    for _ in range(3):
        _, at = pstr(q, at)
    need(len(q) == at, "hello: length 7 + the three strings")
    need(not r, "hello: accepted")
    return "hello"


def download(q, r, code):
    need(q[3] & ~3 == 0, "download: options bits 0 and 1 only")
    key, end = pstr(q, 4)
    need(len(q) == 5 + len(key), "download: length key + 5")
    if not r:
        need(code == 24, "download: only the first piece may find no key")
        return "download: no such level"
    need(r[0] in (0, 1), "download: byte 0 tells whether more pieces follow")
    return f"download piece of {len(r) - 1} bytes{', more' if r[0] else ''}"


def today_check(q, r):
    need(len(q) == 4, "today check: the head alone")
    need(len(r) == 1 and r[0] in (0, 1), "today check: one byte, 0 or 1")
    return f"today check: {'recalculate' if r[0] else 'up to date'}"


def file_counters(q, r):
    need(len(q) == 5, "file counters: the head and a flag byte")
    need(len(r) == 8, "file counters: two 32-bit numbers")
    records, layouts = struct.unpack("<ii", r)
    need(records >= -1 and layouts >= -1, "file counters: counts, -1 for unknown")
    return f"file counters: {records} records, {layouts} layouts"


def admission(q, r):
    need(len(q) >= 6 and q[3] == 0, "admission: sub-operation 0")
    need(q[4] & 0x7F <= 12, "admission: a privilege index")
    text, end = pstr(q, 5)
    need(len(text) <= 31 and end == len(q), "admission: one password of at most 31")
    result, bits = be16(r, 0), be16(r, 2)
    need(result in (0, 1, 3306, 3307, 808), f"admission: result {result} (big-endian at 0)")
    if result == 0:
        key, end = pstr(r, 4)
        need(end == len(r), "admission: the entry key ends the reply")
        return f"admitted with {bits:#06x}, entry {key.hex() or 'none'}"
    if result == 1:
        need(len(r) == 5 and r[4] in (0, 1), "admission: the blank byte")
        return f"a password is needed{' (a blank one exists)' if r[4] else ''}"
    need(len(r) == 4, "admission: a refusal is the two words alone")
    return f"refused {result}"


def le32(b, at):
    need(at + 4 <= len(b), f"long at {at} past the end")
    return struct.unpack_from("<i", b, at)[0]


def layout_key(b, at, what):
    """A layout key at `at` (at most 7 bytes, a one-segment key path or
    none) ending the message."""
    key, end = pstr(b, at)
    need(end == len(b), f"{what}: the key ends it")
    need(len(key) <= 7 and (not key or key[0] == len(key) - 1),
         f"{what}: a key of one segment, at most 7 bytes")
    return key


def resolve_layout(q, r):
    layout_key(q, 4, "layout key request")
    position = le32(r, 0)
    key = layout_key(r, 4, "layout key reply")
    need(position >= 0, "layout key reply: a position")
    return f"layout {key.hex() or 'none'} at {position}"


def layout_at(q, r):
    wanted = le32(q, 4)
    layout_key(q, 8, "layout at request")
    reached = le32(r, 4)
    key = layout_key(r, 8, "layout at reply")
    need(0 <= reached, "layout at reply: the place reached")
    return f"layout {wanted} -> {reached} {key.hex() or 'none'}"


DECODERS = {
    0: open_file, 8: get, 9: put, 10: delete, 11: step, 12: step,
    13: lambda q, r: level(q, r, 13), 14: lambda q, r: level(q, r, 14),
    5: cursor, 6: cursor, 2: plain, 15: plain, 21: plain, 32: hello,
    24: lambda q, r: download(q, r, 24), 25: lambda q, r: download(q, r, 25),
    23: file_counters, 41: today_check, 57: admission, 37: resolve_layout, 38: layout_at,
}
# What the recorded run must hold: open, the admission, get, put, next,
# prev, level find and create, delete, free.
COVERED = {0, 57, 8, 9, 11, 12, 13, 14, 10, 21}


def main(path):
    lines = [l.rstrip("\n") for l in open(path) if l.strip()]
    need(len(lines) % 2 == 0, "every request has its reply")
    seen, puts = set(), []
    for i in range(0, len(lines), 2):
        need(lines[i].startswith("> ") and lines[i + 1].startswith("< "), f"pair {i // 2}")
        q = bytes.fromhex(lines[i][2:].strip())
        r = bytes.fromhex(lines[i + 1][2:].strip())
        need(len(q) >= 4, "a request has its head")
        code = q[2]
        need(code in DECODERS, f"request {code} is not in the tables")
        text = DECODERS[code](q, r)
        if code == 9:
            puts.append(be16(q, 4))
        seen.add(code)
        print(f"{code:2} {text}")
    need(COVERED <= seen, f"the run lacks requests {sorted(COVERED - seen)}")
    need(600 in puts, "the run puts 600 bytes")


if __name__ == "__main__":
    try:
        main(sys.argv[1])
    except Fault as f:
        print(f"FAULT: {f}")
        sys.exit(1)
