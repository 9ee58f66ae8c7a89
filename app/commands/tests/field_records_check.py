"""Decodes the stored definition records of fields, as the tests dump them,
and checks them against what the scripted run chose.

Input lines (tab-separated):
  field   <name>  <key hex>                the field's key (length byte first)
  rec     <name>  <kind>  <hex>            the bytes stored under the kind
  expect  <name>  <attribute>  <value>     what the run chose

Layouts, with big-endian words where a record has them:
  kind 2   12 bytes: class, type, index flags, language, code set, access,
           option word 1, option word 2, repetitions (signed)
  kind 7   18 bytes: variable kind, verify type, increment (signed), the
           value list's key (length byte first, 5 at most)
  kind 8   14 bytes: the record's length (13, which is not stored), the
           flags, the copied field's key (6 bytes), the relationship's key
           (6 bytes)
  kind 10  130 bytes: the record's length (0x81, which is not stored), a
           byte, the low text and the high text (64 bytes each, length byte
           first)
  kinds 11, 12, 13, 24: the text itself
  kind 5   34 bytes at most: kind, option, the summarized field's key (16
           bytes), the second field's reference (16 bytes)
Prints each disagreement and exits 1 when there was one.
"""
import struct
import sys

keys = {}        # name -> key bytes
records = {}     # (name, kind) -> bytes
expected = []    # (name, attribute, value)

for line in sys.stdin:
    parts = line.rstrip("\n").split("\t")
    if parts[0] == "field":
        keys[parts[1]] = bytes.fromhex(parts[2])
    elif parts[0] == "rec":
        records[(parts[1], int(parts[2]))] = bytes.fromhex(parts[3])
    elif parts[0] == "expect":
        expected.append((parts[1], parts[2], parts[3] if len(parts) > 3 else ""))


def key_at(data, offset, room):
    n = data[offset] if offset < len(data) else 0
    return bytes(data[offset:offset + 1 + min(n, room - 1)])


def name_of_key(key):
    for name, k in keys.items():
        if k == key:
            return name
    return "" if key in (b"", b"\x00") else "?" + key.hex()


def text(data):
    return data.decode("latin-1")


def pstring(data, offset, room):
    n = min(data[offset], room - 1)
    return text(data[offset + 1:offset + 1 + n])


def decode(name):
    out = {}
    d = records.get((name, 2))
    if d is not None and len(d) >= 12:
        (cls, typ, flags, language, code_set, access, o1, o2,
         reps) = struct.unpack(">6BHHh", d[:12])
        out.update({"class": cls, "type": typ, "indexflags": flags, "o1": o1, "o2": o2,
                    "reps": reps})
    e = records.get((name, 7))
    if e is not None and len(e) >= 18:
        kind, verify, increment = struct.unpack(">BBh", e[:4])
        out.update({"varkind": kind, "verify": verify, "increment": increment,
                    "valuelist": key_at(e, 4, 6).hex()})
    lk = records.get((name, 8))
    if lk is not None and len(lk) >= 13:
        out.update({"lookupflags": lk[0], "lookupfield": key_at(lk, 1, 6).hex(),
                    "lookuprelation": key_at(lk, 7, 6).hex()})
    r = records.get((name, 10))
    if r is not None and len(r) >= 129:
        out.update({"rangelow": pstring(r, 1, 64), "rangehigh": pstring(r, 65, 64)})
    for kind, attribute in ((11, "lookuptext"), (12, "serial"), (13, "data"), (24, "message")):
        t = records.get((name, kind))
        if t is not None:
            out[attribute] = text(t)
    s = records.get((name, 5))
    if s is not None and len(s) >= 19:
        out.update({"sumkind": s[0], "sumoption": s[1], "sumfield": key_at(s, 2, 16),
                    "sumsecond": key_at(s, 18, 16)})
    return out


failures = 0
for name, attribute, value in expected:
    if name not in keys:
        print(f"{name}: no such field")
        failures += 1
        continue
    got = decode(name)
    mask = None
    if "&" in attribute:
        attribute, mask = attribute.split("&")
        mask = int(mask, 0)
    have = got.get(attribute, "<missing>")
    # Keys of this file's fields by name; a lookup's field is the related
    # file's, by its key.
    if attribute in ("sumfield", "sumsecond"):
        have = name_of_key(have) if isinstance(have, bytes) else have
    elif isinstance(have, int):
        if mask is not None:
            have &= mask
        value = int(value, 0)
    if have != value:
        print(f"{name}: {attribute} is {have!r}, the run chose {value!r}")
        failures += 1

sys.exit(1 if failures else 0)
