"""Decodes stored sort entries and a "SORT" flavour with struct.

Reads lines (hex bytes, keys with their length byte):
  C <n> <flags> <field> <relationship> <value list> <language>   what was chosen
  E <n> <entry>    entry n of a sort order level, at its stored length
  F <flavour>      the flavour: 20-byte entries back to back
Prints "ok" when every stored entry (15 + n bytes) and every flavour entry
(20 bytes, zero-padded) decodes to what was chosen, else the first
difference.
"""
import struct
import sys

ENTRY = struct.Struct(">BB6s6s")  # language, flags, field key, relationship key


def counted(room):
    """The length-prefixed key at the front of room."""
    return room[:1 + room[0]]


def decode(raw, exact):
    language, flags, field, relation = ENTRY.unpack_from(raw)
    (list_length,) = struct.unpack_from(">B", raw, ENTRY.size)
    value_list = raw[ENTRY.size:ENTRY.size + 1 + list_length]
    if exact and len(raw) != 15 + list_length:
        raise ValueError(f"{len(raw)} bytes, the value list key has {list_length}")
    if not exact and (len(raw) != 20 or any(raw[15 + list_length:])):
        raise ValueError("a flavour entry is 20 bytes, zero after its value list key")
    return (flags, counted(field), counted(relation), value_list, language)


def main():
    chosen, stored, flavour = {}, {}, b""
    for line in sys.stdin:
        parts = line.split()
        if parts[0] == "C":
            n, flags = int(parts[1]), int(parts[2], 16)
            keys = [bytes.fromhex(p) for p in parts[3:6]]
            chosen[n] = (flags, *keys, int(parts[6], 16))
        elif parts[0] == "E":
            stored[int(parts[1])] = bytes.fromhex(parts[2])
        elif parts[0] == "F":
            flavour = bytes.fromhex(parts[1])
    if sorted(stored) != sorted(chosen):
        print(f"entries {sorted(stored)} but chose {sorted(chosen)}")
        return
    if len(flavour) != 20 * len(chosen):
        print(f"flavour of {len(flavour)} bytes for {len(chosen)} entries")
        return
    for n in sorted(chosen):
        try:
            got = decode(stored[n], True)
            in_flavour = decode(flavour[20 * (n - 1):20 * n], False)
        except ValueError as e:
            print(f"entry {n}: {e}")
            return
        for what, value in (("stored", got), ("flavour", in_flavour)):
            if value != chosen[n]:
                print(f"entry {n} {what}: {value} but chose {chosen[n]}")
                return
    print("ok")


main()
