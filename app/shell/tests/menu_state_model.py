#!/usr/bin/env python3
"""A model of the menu state's classification, the document menus it
disables, the per-menu rules' least form and the bar's mode menus, for a
run of situations read one a line from stdin:

    window modeless running paused privileges mode menu

(window 0/1, a modeless dialog 0/1, a script running / paused 0/1, the
password's privilege bits, the window's mode 0-3, the menu updated: 0 for a
full update). The situations follow each other: what one leaves enabled
and which mode menus stand in the bar carry over to the next. For each it
prints, tab-separated: the class, the enabled bit (0/1) of menus 4-7, 9-15
and 18-26 in that order, the bar's titles joined by "|", and the
accelerator table (B for Browse, L for Layout).

Written from the description of the menu state, not from its code.
"""
import sys

DOCUMENT_MENUS = [4, 5, 6, 7, 9, 10, 11, 12, 13, 14, 15, 18, 19, 20, 21, 22, 23, 24, 25, 26]
# Disabled as a whole where the class forbids the document menus.
FORBIDDEN = [4, 5, 6, 7, 23, 24, 25, 26, 9, 10, 11, 12, 13, 14, 15, 18, 19, 20, 21]
# The menus each rule's least form enables (classes 3, 6 and 9 only).
RULES = {
    "file": [20],
    "edit": [10, 12, 21],
    "mode": [4, 5, 23, 24, 25, 26],
    "format": [6, 11, 13, 14, 15, 18, 19],
    "script": [7],
    "navigation": [9],
}
RULE_OF_MENU = {2: "file", 20: "file", 22: "file", 28: "file",
                3: "edit", 10: "edit", 12: "edit", 21: "edit",
                4: "mode", 5: "mode", 23: "mode", 24: "mode", 25: "mode", 26: "mode",
                6: "format", 7: "script", 9: "navigation"}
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
    enabled = {m: True for m in range(2, 30)}
    layout_bar, accel = False, "B"
    for line in sys.stdin:
        if not line.strip():
            continue
        window, modeless, running, paused, privileges, mode, menu = map(int, line.split())
        full = menu == 0
        cls = classify(window, modeless, running, paused, privileges, full)
        if cls in (1, 2, 4, 7, 8):
            for m in FORBIDDEN:
                enabled[m] = False
        rules = list(RULES) if full else [RULE_OF_MENU[menu]] if menu in RULE_OF_MENU else []
        if cls in (3, 6, 9):
            for rule in rules:
                for m in RULES[rule]:
                    enabled[m] = True
        if full:
            bar_mode = mode if window else 0
            layout_bar = bar_mode == 2
            accel = "L" if layout_bar else "B"
        bits = "".join("1" if enabled[m] else "0" for m in DOCUMENT_MENUS)
        bar = "|".join(LAYOUT_BAR if layout_bar else BROWSE_BAR)
        print(f"{cls}\t{bits}\t{bar}\t{accel}")


if __name__ == "__main__":
    main()
