#!/usr/bin/env python3
"""Reads PANL resources as the tab panels' table describes them and checks
the shipped ones: each input line is a resource id and its bytes in hex.
The layout, little-endian: current tab (int16), base item limit (int16),
tab count (int16), names list (int16), then per tab a reserved number
(int16), the panel template (int16) and a 32-bit procedure slot. Exits 0
when every resource holds what the table of shipped resources says."""
import struct
import sys

SHIPPED = {
    699: (4, 699, [701, 703, 704, 707]),
    700: (6, 700, [701, 703, 704, 705, 706, 707]),
    720: (2, 720, [721, 722]),
    750: (4, 750, [751, 752, 753, 754]),
    5000: (2, 5001, [5001, 5002]),
}


def read(data):
    current, base, count, names = struct.unpack_from("<hhhh", data, 0)
    if len(data) < 8 + 8 * count:
        raise ValueError("the tabs run past the resource")
    tabs = []
    for t in range(count):
        reserved, template, procedure = struct.unpack_from("<hhI", data, 8 + 8 * t)
        if procedure != 0 or not 128 <= reserved <= 132:
            raise ValueError(f"tab {t}: reserved {reserved}, procedure {procedure}")
        tabs.append(template)
    if current != 0 or base != 0:
        raise ValueError("the run-time fields are not 0")
    return count, names, tabs


def main():
    seen = set()
    failed = False
    for line in sys.stdin:
        if not line.strip():
            continue
        ident, hexed = line.split()
        ident = int(ident)
        seen.add(ident)
        got = read(bytes.fromhex(hexed))
        want = SHIPPED[ident]
        if (got[0], got[1], got[2]) != (want[0], want[1], want[2]):
            print(f"PANL {ident}: {got} where {want} is shipped")
            failed = True
    missing = set(SHIPPED) - seen
    if missing:
        print(f"not given: {sorted(missing)}")
        failed = True
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
