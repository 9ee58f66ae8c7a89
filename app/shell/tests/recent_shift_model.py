#!/usr/bin/env python3
"""A model of the File menu's enable mask below the listed recent files,
for lines read from stdin:

    listed mask

(listed: the recent files the menu lists, 0-9; mask: the resource items'
bits, decimal). For each line it prints the bits that end up set at their
menu positions, decimal: with n files listed the menu holds them after item
15 and a separator after them, so every resource item from 16 on sits n + 1
places further down; asking for Open (item 2) asks for the listed files too.
With no file listed there is no separator and nothing moves.

Written from the description of the File menu, not from its code.
"""
import sys


def positions(listed, mask):
    if listed == 0:
        return mask
    moved = mask & ~(0b1111 << 16)
    for item in range(16, 20):
        if mask & (1 << item):
            moved |= 1 << (item + listed + 1)
    if mask & (1 << 2):
        for position in range(16, 16 + listed):
            moved |= 1 << position
    return moved


for line in sys.stdin:
    if line.strip():
        listed, mask = map(int, line.split())
        print(positions(listed, mask))
