"""Decodes stored value lists and the use counts of file references with struct.

Reads lines (hex bytes, keys without their length byte; "-" for none):
  E <name> <flags> <values field> <second field> <source file> <values>
      a list as the run left it, in the order the run left them
  V <name> <definition> <values>     a stored list, in stored order
  R <reference key> <use count>      a file reference of the file
Prints "ok" when every stored definition is 40 bytes whose big-endian flags,
length-prefixed field references and source key are the run's, the lists
stand in the run's order, and every reference has one use per list naming
it; else the first difference, with exit status 1.
"""
import struct
import sys

DEFINITION = struct.Struct(">H16s16s6s")  # flags, values field, second field, source


def raw(field):
    return b"" if field == "-" else bytes.fromhex(field)


def counted(room):
    """The length-prefixed key at the front of room, checked to fit."""
    if room[0] >= len(room):
        raise ValueError(f"a key of {room[0]} bytes in {len(room)}")
    return room[:1 + room[0]]


def decode(definition):
    if len(definition) != DEFINITION.size:
        raise ValueError(f"a definition of {len(definition)} bytes")
    flags, values, second, source = DEFINITION.unpack(definition)
    return flags, counted(values), counted(second), counted(source)


def main():
    expected, stored, uses = [], [], {}
    for line in sys.stdin:
        kind, *fields = line.split()
        if kind == "E":
            name, flags, values, second, source, text = fields
            expected.append((raw(name), (int(flags), bytes([len(raw(values))]) + raw(values),
                                         bytes([len(raw(second))]) + raw(second),
                                         bytes([len(raw(source))]) + raw(source)), raw(text)))
        elif kind == "V":
            name, definition, text = fields
            stored.append((raw(name), decode(raw(definition)), raw(text)))
        elif kind == "R":
            key = raw(fields[0])
            uses[bytes([len(key)]) + key] = int(fields[1])
    for n, (want, got) in enumerate(zip(expected, stored)):
        if want != got:
            print(f"list {n + 1}: stored {got}, the run left {want}")
            return 1
    if len(expected) != len(stored):
        print(f"{len(stored)} lists stored, the run left {len(expected)}")
        return 1
    naming = {}
    for _, (_, _, _, source), _ in stored:
        if source != b"\x00":
            naming[source] = naming.get(source, 0) + 1
    for key in set(naming) | set(uses):
        if naming.get(key, 0) != uses.get(key, 0):
            print(f"reference {key.hex()}: {uses.get(key, 0)} uses, {naming.get(key, 0)} lists")
            return 1
    print("ok")
    return 0


if __name__ == "__main__":
    sys.exit(main())
