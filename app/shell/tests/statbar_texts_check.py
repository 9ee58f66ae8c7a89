#!/usr/bin/env python3
"""Reads the compiled STATBARTEXT resources and the compiled menus, and checks
that every help context the menu items lead to has a text.

Input (one record a line, tab-separated, bytes in hex):
  MENU      number  MAC_MENU bytes  MENU_STR_ bytes
  FRAME     the command ids of the frame's Window and Help menus (hex, ",")
  STATBAR   number  the resource's bytes

Layouts, little-endian: STATBARTEXT = records of a u32 help context and a
zero-terminated text, closed by a record of context 0. MAC_MENU = u16 id,
u32 enable bits, u16 title enabled, u16 item count, then per item u16
command key, u16 mark, u16 0. MENU_STR_ = u16 count, then length-prefixed
texts: the title, then per item its text and its second text; "(-" is a
separator.

The contexts are those of the status bar's menu help: a pop-up's is its
menu number << 8 (Font 0xB000, Window 0x800, Help 0x2400); an item's is its
command id, except for the items that share a topic or change with the mode;
an item that opens a submenu (command key 27) is that submenu's pop-up.
Prints one line per failure (exit 1), and one "unreached" line per record no
item leads to.
"""
import struct
import sys

ONE_TOPIC = {13, 14, 15, 16, 18, 19}
SUBMENU_KEY = 27  # an item that opens the menu its mark names
FONT, SCRIPT, WINDOW, OBJECTS, PREFS, HELP = 11, 7, 8, 21, 29, 36


def statbar(data):
    texts, at = {}, 0
    while True:
        if len(data) - at < 4:
            return texts, "no closing record"
        (context,) = struct.unpack_from("<I", data, at)
        if context == 0:
            return texts, None if at + 4 == len(data) else "bytes after the closing record"
        end = data.find(b"\0", at + 4)
        if end < 0:
            return texts, "a text without its zero"
        if context in texts:
            return texts, "context 0x%X twice" % context
        texts[context] = data[at + 4:end]
        at = end + 1


def menu_items(mac, strs):
    (count,) = struct.unpack_from("<H", mac, 8)
    texts, at = [], 2
    while at < len(strs):
        n = strs[at]
        texts.append(strs[at + 1:at + 1 + n])
        at += 1 + n
    items = []
    for i in range(count):
        key, mark = struct.unpack_from("<HH", mac, 10 + 6 * i)
        if texts[1 + 2 * i] != b"(-":
            items.append((i + 1, mark if key == SUBMENU_KEY else None))
    return items


def popup_context(number):
    return 0xB000 if number == FONT else number << 8


def item_context(menu, item):
    ident = menu << 8 | item
    if menu == FONT:
        return 0xB001
    if menu in ONE_TOPIC:
        return menu << 8 | 1
    return ident


def main():
    menus, frame, resources = {}, [], {}
    for line in sys.stdin:
        f = line.rstrip("\n").split("\t")
        if f[0] == "MENU":
            menus[int(f[1])] = (bytes.fromhex(f[2]), bytes.fromhex(f[3]))
        elif f[0] == "FRAME":
            frame = [int(x, 16) for x in f[1].split(",") if x]
        elif f[0] == "STATBAR":
            resources[int(f[1])] = bytes.fromhex(f[2])
    failures = []
    parsed = {}
    for number in (1, 2, 3):
        texts, fault = statbar(resources.get(number, b""))
        if fault:
            failures.append("STATBARTEXT %d: %s" % (number, fault))
        parsed[number] = texts
    wanted = {}
    for number, (mac, strs) in sorted(menus.items()):
        wanted[popup_context(number)] = "menu %d" % number
        for item, submenu in menu_items(mac, strs):
            context = popup_context(submenu) if submenu else item_context(number, item)
            wanted[context] = "menu %d item %d" % (number, item)
    # What the items become at run time: every script, window, object
    # action, plug-in's preferences and recent file; the record items in
    # Find mode and Check Record in Layout mode.
    for context, what in [(0xB001, "a font"), (0x703, "a script"), (0x805, "a listed window"),
                          (0x1505, "an object's action"), (0x1506, "Convert, last of Objects"),
                          (0x1D04, "a plug-in's preferences"), (0x211, "a recent file"),
                          (0x800, "the Window menu"), (0x2400, "the Help menu")]:
        wanted[context] = what
    for item in (6, 7, 8, 9, 15):
        wanted[0x10400 | item] = "Mode item %d in Find mode" % item
    wanted[0x50C02] = "Check Record in Layout mode"
    for ident in frame:
        if ident:
            wanted[ident] = "frame item 0x%X" % ident
    for context, what in sorted(wanted.items()):
        if not parsed[1].get(context):
            failures.append("no text for 0x%X (%s)" % (context, what))
    for number in (2, 3):
        for context in parsed[number]:
            if context not in parsed[1]:
                failures.append("STATBARTEXT %d: 0x%X has no normal text" % (number, context))
    for context in sorted(set(parsed[1]) - set(wanted)):
        print("unreached 0x%X" % context)
    for f in failures:
        print(f)
    sys.exit(1 if failures else 0)


main()
