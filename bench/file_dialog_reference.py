#!/usr/bin/python3
"""The file dialog benchmark's reference: lists a folder with os.scandir and
keeps the files that match one of the patterns (fnmatch, case-insensitive as
Windows names are) and that the same filter keeps (a name whose number is a
multiple of ten is rejected).  Prints the seconds it took and the count."""
import fnmatch
import os
import sys
import time


def main():
    folder, patterns = sys.argv[1], sys.argv[2].lower().split(";")
    rounds = int(sys.argv[3]) if len(sys.argv) > 3 else 1
    best = None
    for _ in range(rounds):
        start = time.perf_counter()
        kept = []
        with os.scandir(folder) as entries:
            for entry in entries:
                name = entry.name
                if not entry.is_file():
                    continue
                lower = name.lower()
                if not any(fnmatch.fnmatchcase(lower, p) for p in patterns):
                    continue
                if int(name[1:6]) % 10 == 0:
                    continue
                kept.append(name)
        kept.sort(key=str.lower)
        took = time.perf_counter() - start
        best = took if best is None else min(best, took)
    print("%.6f %d" % (best, len(kept)))


if __name__ == "__main__":
    main()
