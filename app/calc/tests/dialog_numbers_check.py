#!/usr/bin/env python3
"""Checks numbers written to and read from dialog items against Python's
locale module under a real locale.

Argument: the locale name (de_DE.UTF-8, fr_FR.UTF-8). With --separator the
script prints the locale's decimal point and stops (the program's locale
values are set from it). Otherwise each input line is one of
  W <tab> x as C hexadecimal <tab> decimals <tab> the text the item shows
  R <tab> text in the item <tab> item decimals <tab> number read, hexadecimal
and a W line must equal locale.format_string("%.*f", (decimals, x)); for an
R line the text is cut `decimals` characters after its separator (when
more follow) and locale.atof of it must equal the number read. Prints every
disagreement; exit status 1 when there was one.
"""
import locale
import sys


def main():
    name = sys.argv[1]
    locale.setlocale(locale.LC_ALL, name)
    point = locale.localeconv()["decimal_point"]
    if "--separator" in sys.argv:
        print(point)
        return 0
    bad = 0
    for line in sys.stdin:
        fields = line.rstrip("\n").split("\t")
        if fields[0] == "W":
            x, decimals, text = float.fromhex(fields[1]), int(fields[2]), fields[3]
            want = locale.format_string("%.*f", (decimals, x))
            if want != text:
                bad += 1
                print("write", fields[1], x, decimals, repr(text), "expected", repr(want))
        else:
            text, decimals, got = fields[1], int(fields[2]), float.fromhex(fields[3])
            cut = text
            at = text.find(point)
            if at >= 0 and at + 1 + decimals < len(text):
                cut = text[:at + 1 + decimals]
            want = locale.atof(cut)
            if want != got:
                bad += 1
                print("read", repr(text), decimals, got, "expected", want)
    return 1 if bad else 0


sys.exit(main())
