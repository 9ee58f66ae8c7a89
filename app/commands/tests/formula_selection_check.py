#!/usr/bin/env python3
"""Checks where the formula dialog put the selection after a failed compile.

Each line of the dump holds, tab-separated and hex-encoded where bytes:
  FORMULA  the formula as typed, line breaks as CR alone (hex)
  TOKEN    the failing word typed into it, found nowhere else (hex)
  START    the selection's start in the box (decimal)
  END      the selection's end in the box
  SHOWN    the box's text, which shows each line break as CR LF (hex)

The box's offsets of a position i of the formula are i plus the CRs before
it. For every line: the token is found in the formula, the selection is the
token's range so mapped, the shown text is the formula with CR LF line
breaks, and the selected part of the shown text is the token.
Usage: formula_selection_check.py DUMP. Exits 1 naming the first
disagreement."""
import sys


def main(path):
    count = 0
    with open(path) as f:
        for number, line in enumerate(f, 1):
            formula, token, start, end, shown = line.rstrip("\n").split("\t")
            formula, token, shown = (bytes.fromhex(x).decode("latin-1") for x in (formula, token, shown))
            start, end = int(start), int(end)
            at = formula.find(token)
            if at < 0 or formula.find(token, at + 1) >= 0:
                print(f"line {number}: the token {token!r} is not in the formula once")
                return 1
            want = (at + formula.count("\r", 0, at), at + len(token) + formula.count("\r", 0, at + len(token)))
            if shown != formula.replace("\r", "\r\n"):
                print(f"line {number}: the box shows {shown!r}, not the formula with CR LF")
                return 1
            if (start, end) != want:
                print(f"line {number}: selection {start}-{end}, expected {want[0]}-{want[1]} "
                      f"for {token!r} in {formula!r}")
                return 1
            if shown[start:end] != token:
                print(f"line {number}: selected {shown[start:end]!r}, typed {token!r}")
                return 1
            count += 1
    print(f"{count} selections agree")
    return 0 if count else 1


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
