#!/usr/bin/env python3
"""Decodes dumped FileSpec records from the record's own table (526 bytes:
name, reference name, kind word, then a location that depends on the kind)
and compares every field with what the dump says it should hold.

Dump lines, tab-separated:
  spec  LABEL  HEX            the 526 bytes of one FileSpec
  want  LABEL  FIELD  VALUE   a field's expected value (UTF-8 text, or hex for
                              the network address)

Names are in the Macintosh character set, a local folder in Windows ANSI
(cp1252). Usage: file_spec_check.py DUMP. Prints each decoded
FileSpec; exits 1 naming the first disagreement or malformed field."""
import sys

SIZE = 526
# (field, offset, width) of the common part and of each kind's location.
COMMON = [("name", 0, 256), ("referenceName", 256, 8), ("kind", 264, 2)]
LOCAL = [("folderPath", 266, 260)]
HOST = [("hostAddressText", 266, 33), ("networkAddress", 299, 36), ("hostName", 335, 187)]


class Fault(Exception):
    pass


def need(condition, what):
    if not condition:
        raise Fault(what)


def pascal(raw, field, room):
    need(raw[0] < room, f"{field}: length {raw[0]} does not fit {room} bytes")
    return raw[1 : 1 + raw[0]]


def decode(b):
    need(len(b) == SIZE, f"{len(b)} bytes, not {SIZE}")
    out = {}
    for field, at, width in COMMON:
        raw = b[at : at + width]
        if field == "kind":
            out["kind"] = raw[0]  # the low byte; writers store the whole word
            need(raw[1] == 0, f"kind word {raw.hex()}: high byte set")
        else:
            out[field] = pascal(raw, field, width).decode("mac_roman")
    need(len(out["referenceName"]) <= 7, "reference name longer than 7")
    if out["kind"] == 1:
        raw = b[266 : 266 + 260]
        need(0 in raw, "folder not zero-terminated")
        folder = raw[: raw.index(0)].decode("cp1252")
        need(folder == "" or folder.endswith("\\"), f"folder {folder!r} without a backslash")
        out["folderPath"] = folder
    elif out["kind"] == 3:
        for field, at, width in HOST:
            raw = b[at : at + width]
            if field == "networkAddress":
                out[field] = raw.hex()
                out["addressKnown"] = "yes" if raw[1] != 0 else "no"
            else:
                out[field] = pascal(raw, field, width).decode("mac_roman")
        need(len(out["hostAddressText"]) <= 32, "host address text longer than 32")
        need(len(out["hostName"]) <= 186, "host name longer than 186")
    elif out["kind"] == 0:
        need(not out["name"], "an empty FileSpec with a name")
    return out


def main(path):
    specs, wants = {}, []
    with open(path, encoding="utf-8") as f:
        for line in f:
            parts = line.rstrip("\n").split("\t")
            if parts[0] == "spec":
                specs[parts[1]] = bytes.fromhex(parts[2])
            elif parts[0] == "want":
                wants.append((parts[1], parts[2], parts[3] if len(parts) > 3 else ""))
    decoded = {}
    try:
        for label, b in specs.items():
            try:
                decoded[label] = decode(b)
            except Fault as e:
                raise Fault(f"{label}: {e}")
            print(label, decoded[label])
        for label, field, value in wants:
            need(label in decoded, f"{label}: no such FileSpec dumped")
            got = str(decoded[label].get(field, "<absent>"))
            need(got == value, f"{label}.{field}: decoded {got!r}, expected {value!r}")
    except Fault as e:
        print("FAULT", e)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
