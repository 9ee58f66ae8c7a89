#!/usr/bin/env python3
"""A model of the menu state's classification, the document menus it
disables and the bar's mode menus, for a run of situations read one a line
from stdin:

    window modeless running paused privileges mode menu

(window 0/1, a modeless dialog 0/1, a script running / paused 0/1, the
password's privilege bits, the window's mode 0-3, the menu updated: 0 for a
full update). The situations follow each other: what one leaves enabled
and which mode menus stand in the bar carry over to the next. For each it
prints, tab-separated: the class, the enabled bit (0/1) of menus 4-7, 9-15
and 18-26 in that order where the class forbids the document menus (no
rule enables them again; "-" in the classes whose rules decide them), the
bar's titles joined by "|", and the accelerator table (B for Browse, L for
Layout).

Written from the description of the menu state, not from its code.
"""
import sys

DOCUMENT_MENUS = [4, 5, 6, 7, 9, 10, 11, 12, 13, 14, 15, 18, 19, 20, 21, 22, 23, 24, 25, 26]
# Disabled as a whole where the class forbids the document menus.
FORBIDDEN = [4, 5, 6, 7, 23, 24, 25, 26, 9, 10, 11, 12, 13, 14, 15, 18, 19, 20, 21]
BROWSE_BAR = ["&File", "&Edit", "&Mode", "&Select", "Forma&t", "S&cript"]
LAYOUT_BAR = ["&File", "&Edit", "&Mode", "&Show", "&Arrange", "Forma&t", "S&cript"]


def classify(window, modeless, running, paused, privileges, full):
    if not window:
        return 1
    if modeless:
        return 4
    if running and full:
        return 7
    if privileges & 0x1000 and full:
        return 8
    if privileges & 0x0800 and full:
        return 9
    if paused:
        return 6
    return 3


def main():
    layout_bar, accel = False, "B"
    for line in sys.stdin:
        if not line.strip():
            continue
        window, modeless, running, paused, privileges, mode, menu = map(int, line.split())
        full = menu == 0
        cls = classify(window, modeless, running, paused, privileges, full)
        if full:
            bar_mode = mode if window else 0
            layout_bar = bar_mode == 2
            accel = "L" if layout_bar else "B"
        forbidden = cls in (1, 2, 4, 7)
        bits = "".join("0" if m in FORBIDDEN else "1" for m in DOCUMENT_MENUS) if forbidden else "-"
        bar = "|".join(LAYOUT_BAR if layout_bar else BROWSE_BAR)
        print(f"{cls}\t{bits}\t{bar}\t{accel}")


if __name__ == "__main__":
    main()
