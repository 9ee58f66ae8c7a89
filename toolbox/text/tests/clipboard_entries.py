#!/usr/bin/env python3
"""Reads the style entries another program takes off the clipboard after
the editor copied, with struct, from the layouts of the style scrap and
the clipboard types (not from the code).

Input (a file named on the command line):
  entry TYPE PREFIXED HEX   the clipboard bytes of the type; PREFIXED 1 when
                            a 32-bit byte count leads them
  run START FONT FACE SIZE RED GREEN BLUE   the selection's runs, in order
  mode V                    the "QXST" value put
On the clipboard the entries are in the machine's order (little-endian):
"styl" is a 16-bit count and 20-byte elements (start int32, line height,
ascent, font, face, size, red, green, blue: 16 bits each), "xSTY" the
value 256, "QXST" a 16-bit style mode. "ok N RUNS" when they agree, else
the first difference and exit status 1.
"""
import struct
import sys


def body(prefixed, data):
    if not prefixed:
        return data
    (count,) = struct.unpack_from("<I", data, 0)
    if count > len(data) - 4:
        raise ValueError(f"count {count} past the {len(data) - 4} bytes")
    return data[4:4 + count]


def read_styl(data):
    (n,) = struct.unpack_from("<h", data, 0)
    if n < 0 or len(data) < 2 + 20 * n:
        raise ValueError(f"{n} elements in {len(data)} bytes")
    runs = []
    for i in range(n):
        start, _height, _ascent, font, face, size, red, green, blue = struct.unpack_from(
            "<ihhhHhHHH", data, 2 + 20 * i)
        runs.append((start, font, face, size, red, green, blue))
    return runs


def main():
    entries = {}
    runs = []
    mode = None
    with open(sys.argv[1]) as f:
        for line in f:
            part = line.split()
            if not part:
                continue
            if part[0] == "entry":
                data = bytes.fromhex(part[3]) if len(part) > 3 else b""
                entries[part[1]] = body(part[2] == "1", data)
            elif part[0] == "run":
                runs.append(tuple(int(x) for x in part[1:]))
            elif part[0] == "mode":
                mode = int(part[1])
    got = read_styl(entries["styl"])
    if got != runs:
        print(f"styl runs {got}, selection's {runs}")
        return 1
    if struct.unpack("<h", entries["xSTY"][:2]) != (256,) or len(entries["xSTY"]) < 2:
        print(f"xSTY {entries['xSTY'].hex()}")
        return 1
    if mode is not None and struct.unpack("<h", entries["QXST"][:2]) != (mode,):
        print(f"QXST {entries['QXST'].hex()}, put {mode}")
        return 1
    print(f"ok {len(runs)} runs")
    return 0


if __name__ == "__main__":
    sys.exit(main())
