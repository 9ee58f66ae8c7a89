#!/usr/bin/env python3
"""Prints the font requests of DSC comments in a text, one name a line.

Usage: dsc_font_requests.py FILE

From the Document Structuring Conventions: a comment line begins with "%%"
in its first column; "%%IncludeFont: fontname" asks for a font, and
"%%IncludeResource: type name" for a resource, a font when its type is
"font". Lines end at CR, LF or CR LF; blanks and tabs separate the words.
The type is compared without regard to case, as the program's reader does.
"""
import re
import sys

text = open(sys.argv[1], "rb").read().decode("latin-1")
for line in re.split(r"\r\n|\r|\n", text):
    if not line.startswith("%%"):
        continue
    words = line[2:].split()
    if not words:
        continue
    if words[0] == "IncludeFont:" and len(words) > 1:
        print(words[1])
    elif words[0] == "IncludeResource:" and len(words) > 2 and words[1].upper() == "FONT":
        print(words[2])
