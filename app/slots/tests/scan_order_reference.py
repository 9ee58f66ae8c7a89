#!/usr/bin/env python3
"""Reference walk of a tree-shaped record set: reads tuples (group values by
level, then the record key; one tuple a line, fields separated by blanks)
from the file named by the first argument, sorts them with sorted(), and
prints for a forward walk, then a blank line and a backward walk: the key and
the level (1 the top) of the first group value that differs from the
previous tuple's, levels + 1 when none does, 0 for the first key."""
import sys


def walk(tuples):
    out = []
    for i, t in enumerate(tuples):
        depth = 0
        if i > 0:
            levels = len(t) - 1
            depth = levels + 1
            for level in range(levels):
                if t[level] != tuples[i - 1][level]:
                    depth = level + 1
                    break
        out.append(t[-1].decode("latin-1") + f" {depth}")
    return out


with open(sys.argv[1], 'rb') as f:
    tuples = [tuple(line.split()) for line in f.read().splitlines() if line]
ordered = sorted(tuples)
print("\n".join(walk(ordered)))
print()
print("\n".join(walk(ordered[::-1])))
