#!/usr/bin/env python3
"""Pixel rectangles of a dialog template's controls, from Win32's documented
dialog-unit formulas alone, as an outside check of dialog creation.

usage: dialog_geometry.py SCRIPT.rc HEADER.h DIALOG[,DIALOG...] EXTENT HEIGHT

EXTENT is the width in pixels of "A".."Z" followed by "a".."z" in the
dialog's font and HEIGHT the font's character height, as the font reports
them. The base units are the average width rounded, (EXTENT / 26 + 1) / 2,
and HEIGHT; a rectangle maps as MapDialogRect documents it:
left = MulDiv(left, baseX, 4), right = MulDiv(right, baseX, 4),
top = MulDiv(top, baseY, 8), bottom = MulDiv(bottom, baseY, 8), the
template's (x, y, cx, cy) being the rectangle (x, y, x + cx, y + cy).

Prints "client WIDTH HEIGHT", then one line per control in template order:
"ID LEFT TOP RIGHT BOTTOM KIND", KIND "icon" or "picture" for a static that
takes its icon's or bitmap's size, else "control". Several dialogs (in the
same font) each get that block after a line "dialog DIALOG".
"""
import re
import sys


def mul_div(number, numerator, denominator):
    """MulDiv: the product divided, rounded half away from zero."""
    product = number * numerator
    sign = -1 if (product < 0) != (denominator < 0) else 1
    q, r = divmod(abs(product), abs(denominator))
    if 2 * r >= abs(denominator):
        q += 1
    return sign * q


def symbols(header):
    table = {"IDOK": 1, "IDCANCEL": 2, "IDC_STATIC": -1}
    for line in open(header, encoding="cp1252"):
        m = re.match(r"\s*#define\s+(\w+)\s+(-?\d+)", line)
        if m:
            table[m.group(1)] = int(m.group(2))
    return table


def fields(text):
    """Comma-separated fields, strings kept whole."""
    out, current, quoted = [], "", False
    for ch in text:
        if ch == '"':
            quoted = not quoted
        if ch == "," and not quoted:
            out.append(current.strip())
            current = ""
        else:
            current += ch
    out.append(current.strip())
    return out


def controls(script, name):
    lines = open(script, encoding="cp1252").read().splitlines()
    start = next(i for i, l in enumerate(lines) if re.match(rf"{name}\s+DIALOG(EX)?\s", l))
    size = [int(v) for v in fields(lines[start].split(None, 2)[2])[:4]]
    body = start + next(i for i, l in enumerate(lines[start:]) if l.strip() == "BEGIN") + 1
    found = []
    for line in lines[body:]:
        if line.strip() == "END":
            break
        word, rest = line.split(None, 1)
        f = fields(rest)
        if word == "CONTROL":  # text, id, class, style, x, y, cx, cy
            ident, numbers = f[1], f[4:8]
            kind = "icon" if "SS_ICON" in f[3] else "picture" if "SS_BITMAP" in f[3] else "control"
        elif word in ("EDITTEXT", "LISTBOX", "COMBOBOX", "SCROLLBAR"):  # id, x, y, cx, cy
            ident, numbers, kind = f[0], f[1:5], "control"
        else:  # text, id, x, y, cx, cy
            ident, numbers = f[1], f[2:6]
            kind = "icon" if word == "ICON" else "control"
        found.append((ident, [int(v) for v in numbers], kind))
    return size, found


def main():
    script, header, names, extent, height = sys.argv[1:6]
    table = symbols(header)
    base_x = (int(extent) // 26 + 1) // 2
    base_y = int(height)
    several = "," in names
    for name in names.split(","):
        if several:
            print("dialog", name)
        size, found = controls(script, name)
        print("client", mul_div(size[2], base_x, 4), mul_div(size[3], base_y, 8))
        for ident, (x, y, cx, cy), kind in found:
            rect = (mul_div(x, base_x, 4), mul_div(y, base_y, 8),
                    mul_div(x + cx, base_x, 4), mul_div(y + cy, base_y, 8))
            print(table.get(ident, ident), *rect, kind)


if __name__ == "__main__":
    main()
