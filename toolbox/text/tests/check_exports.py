#!/usr/bin/env python3
"""Every name of the export table (one a line; "#" starts a comment) is a
function the library defines in its dynamic symbol table, as nm reads it.

usage: check_exports.py LIBRARY TABLE
"""
import subprocess
import sys


def main():
    library, table = sys.argv[1], sys.argv[2]
    out = subprocess.run(["nm", "-D", "--defined-only", library], check=True,
                         capture_output=True, text=True).stdout
    defined = {}
    for line in out.splitlines():
        part = line.split()
        if len(part) == 3:
            defined[part[2]] = part[1]
    with open(table) as f:
        names = [n.strip() for n in f if n.strip() and not n.startswith("#")]
    missing = [n for n in names if defined.get(n) not in ("T", "t", "W")]
    if missing:
        print("not exported as functions:", " ".join(missing))
        return 1
    print(f"ok {len(names)} exports")
    return 0


if __name__ == "__main__":
    sys.exit(main())
