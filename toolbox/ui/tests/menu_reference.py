#!/usr/bin/env python3
"""Checks built Windows menus against their resource menus, read here from
the resource formats alone.

"MAC_MENU" (little-endian): menu ID u16, enable bits u32 (bit k-1 enables
item k), title enabled u16, item count u16, then per item six bytes:
command key u16 (0 none, 27 opens a submenu), mark u16 (0xC3 checked; a
submenu item: the submenu's ID), reserved u16.
"MENU_STR_": a u16 count, then length-prefixed strings: the title, then per
item k its text (string 2k) and alternative shortcut text (string 2k + 1).

The input (a JSON file named on the command line) holds per menu the two
resources' bytes in hex and what the platform reports for each Windows item
(text, GetMenuState, GetMenuItemID), built with the alternative shortcut
texts shown and the submenus listed. Exit status 0 when everything agrees.
"""
import json
import struct
import sys

MF_GRAYED, MF_CHECKED, MF_POPUP, MF_SEPARATOR = 0x1, 0x8, 0x10, 0x800
NO_ID = 0xFFFFFFFF


def read_mac_menu(data):
    menu_id, enable, title_on, count = struct.unpack_from("<HIHH", data, 0)
    items = [struct.unpack_from("<HHH", data, 10 + 6 * k)[:2] for k in range(count)]
    return menu_id, enable, title_on, items


def read_strings(data):
    (count,) = struct.unpack_from("<H", data, 0)
    strings, at = [None], 2
    for _ in range(count):
        n = data[at]
        strings.append(data[at + 1:at + 1 + n].decode("cp1252"))
        at += 1 + n
    return strings


def expected(menu_id, enable, items, strings):
    rows = []
    for k, (key, mark) in enumerate(items, start=1):
        text, alternative = strings[2 * k], strings[2 * k + 1]
        state, item_id = 0, (menu_id << 8) | k
        if text.startswith("(-"):
            state |= MF_SEPARATOR
            text = ""
        elif key == 27:
            state |= MF_POPUP
            item_id = NO_ID
        elif key:
            text += "\tCtrl+" + chr(key)
        else:
            text += alternative
        if not (enable >> (k - 1)) & 1:
            state |= MF_GRAYED
        if mark == 0xC3:
            state |= MF_CHECKED
        rows.append((text, state, item_id))
    return rows


def main():
    with open(sys.argv[1], encoding="utf-8") as f:
        menus = json.load(f)
    failures = 0
    for menu in menus:
        menu_id, enable, _, items = read_mac_menu(bytes.fromhex(menu["mac_menu"]))
        strings = read_strings(bytes.fromhex(menu["menu_str"]))
        want = expected(menu_id, enable, items, strings)
        got = [(i["text"], i["state"] & (MF_GRAYED | MF_CHECKED | MF_POPUP | MF_SEPARATOR),
                i["id"]) for i in menu["items"]]
        if want != got:
            failures += 1
            print("menu %d:\n  resources say %r\n  platform says %r" % (menu_id, want, got))
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
