#!/usr/bin/env python3
"""A transcription of the menu rules' tables, for a run of full menu
updates read one situation a line from stdin (space-separated integers, in
the order of FIELDS below; windows: a window other than dialogs and
floating windows exists; colour: the Text Color item the palette maps the
colour to). The situations follow each other: an item that
no rule names in a situation keeps what the one before left.

For each situation it prints, tab-separated, one field per menu of MENUS:
the menu's own enabled bit, then per item 1 to its count (at most 31) "1"
or "0" (enabled, and the menu too) with "c" after a checked item, then "|" and the texts the rules
set (File 6, Edit 1 and 5, Spelling 2, Mode 6, 7, 8 and 15, Size 14) where
they belong to that menu, joined by "|", a tab written as backslash and t.

Written from the description of the menu rules, not from their code.
"""
import sys

FIELDS = ("modeless running paused abort_off privileges mode read_only guest password_empty "
          "view undo redo selected found records requests layouts has_fields subset list_view "
          "text_ruler remembered kind place flags field_class field_type index_flags portal_row "
          "portal_options related_privileges related_count relation_flags clip spell_ready "
          "user_dictionary flagged kinds field_types object_flags text_flags style size "
          "paragraph mixed0 mixed1 colour align_h align_v scripts_changed windows").split()
MENUS = [2, 3, 4, 5, 6, 7, 9, 10, 11, 12, 13, 14, 15, 18, 19, 20, 21, 22, 23, 24, 25, 26, 28]
COUNTS = {2: 19, 3: 19, 4: 17, 5: 10, 6: 10, 7: 2, 9: 16, 10: 15, 11: 9, 12: 8, 13: 14, 14: 17,
          15: 16, 18: 88, 19: 4, 20: 4, 21: 5, 22: 3, 23: 15, 24: 13, 25: 14, 26: 19, 28: 3}
SIZES = [6, 8, 9, 10, 12, 14, 18, 24, 36, 48, 72]
UNDO = ["Typing", "New", "Duplicate", "Delete", "Formatting", "Cut", "Paste", "Clear", "Resize",
        "Move", "Reorder", "Group", "Lock", "Align", "Import", "Copy", "Move", "Edit",
        "OLE Object"]
TEXT_KINDS = 0b11
CONTAINER_KINDS = sum(1 << b for b in (2, 3, 7, 8, 11, 12, 14, 15, 16, 17, 19, 20))
RECORD_TEXTS = ["&New Record\tCtrl+N", "Duplicate Rec&ord\tCtrl+D", "&Delete Record\tCtrl+E",
                "&Revert Record"]
REQUEST_TEXTS = ["&New Request\tCtrl+N", "Duplicate Re&quest\tCtrl+D",
                 "&Delete Request\tCtrl+E", "&Revert Request"]
SHOW_CHECKS = [(1, 5), (2, 8), (3, 23), (4, 4), (5, 2), (6, 3), (8, 11), (9, 6), (10, 10),
               (11, 9), (12, 12), (13, 13)]
STYLE_CHECKS = [(2, 0x0100), (3, 0x0200), (4, 0x0400), (5, 0x0040), (6, 0x0080), (7, 0x2000),
                (8, 0x4000), (9, 0x0001), (10, 0x0002), (16, 0x0004), (17, 0x0008)]
# Privileges.
EDIT, PRINT, DESIGN, FULL, CREATE, DELETE, EXPORT, VALUE_LISTS = (
    0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x200, 0x400)


class Menus:
    def __init__(self):
        self.on = {m: [True] * 100 for m in MENUS}
        self.checked = {m: [False] * 100 for m in MENUS}
        self.text = {(2, 6): "&Access Privileges", (3, 1): "&Undo\tCtrl+Z",
                     (3, 5): "&Paste\tCtrl+V", (12, 2): "Check &Record...",
                     (13, 14): "16 Point"}
        for i, t in enumerate(RECORD_TEXTS):
            self.text[(4, (6, 7, 8, 15)[i])] = t
        self.text[(4, 7)] = "D&uplicate Record\tCtrl+D"  # the resource's text
        self.mode_menu_mode = 4

    def set(self, m, items, value):
        for i in items:
            self.on[m][i] = bool(value)

    def menu(self, m, value):
        self.on[m][0] = bool(value)

    def check(self, m, i, value):
        self.checked[m][i] = bool(value)


def bits(s, flag):
    return (s["view"] >> flag) & 1


def full_update(s, M):
    cls = 4 if s["modeless"] else 7 if s["running"] else 8 if s["privileges"] & 0x1000 else \
        9 if s["privileges"] & 0x0800 else 6 if s["paused"] else 3
    p = s["privileges"]
    mode = s["mode"]
    no_access = bits(s, 14)
    view_only = bits(s, 19)
    editable = not s["read_only"] and not no_access and not view_only
    kind = s["kind"]
    writable = not (s["flags"] & 1)
    n = s["found"]
    paused, running = s["paused"], s["running"]
    if cls in (4, 7, 8):
        for m in (4, 5, 6, 7, 23, 24, 25, 26, 9, 10, 11, 12, 13, 14, 15, 18, 19, 20, 21):
            M.menu(m, False)

    # ---- File
    def define(disable_all):
        if disable_all:
            M.menu(28, False)
            M.set(28, (1, 2, 3), False)
            return
        off = set()
        if not p & FULL:
            off |= {1, 2}
        if not p & VALUE_LISTS:
            off |= {3}
        if off == {1, 2, 3}:
            M.set(2, [5], False)
        else:
            M.menu(28, not paused)
            M.set(28, (1, 2, 3), not paused)
        M.set(28, off, False)

    def import_export(disable_all):
        if disable_all:
            M.menu(20, False)
            M.set(20, (1, 2, 3, 4), False)
            return
        off = set()
        restricted = cls == 9 or not s["has_fields"]
        can_write = not s["read_only"] and not view_only
        if not (can_write and (p & CREATE or (p & EDIT and s["records"] > 0))) or restricted:
            off.add(1)
        container = kind == 2 and writable
        picture = (can_write and p & DESIGN) if mode == 2 else container
        if not picture:
            off.add(2)
        off.add(3)  # no movie toolbox
        if not (n > 0 and p & EXPORT) or restricted:
            off.add(4)
        if off == {1, 2, 3, 4}:
            M.set(2, [12], False)
        else:
            M.menu(20, not paused)
            M.set(20, (1, 2, 3, 4), not paused)
        M.set(20, off, False)

    M.menu(2, cls != 4)
    M.set(2, (1, 2, 14, 17), True)
    M.set(2, [3], s["windows"])  # a window other than dialogs and palettes
    M.set(2, [16], True)
    M.set(2, [12], cls in (3, 6, 9))
    M.set(2, (5, 6, 7, 9, 10, 13, 18), cls in (3, 6))
    define(cls not in (3, 6))
    if cls in (3, 6, 8, 9):
        mask = set()
        if no_access:
            mask = {10, 12, 13, 18}
        else:
            if mode == 1:
                mask |= {10, 12, 18}
            if s["guest"]:
                mask.add(13)
            if not p & PRINT:
                mask |= {10, 18}
        if paused:
            mask = {1, 2, 5, 6, 13, 14, 17} | ({3, 16} if s["abort_off"] else set())
        if s["read_only"]:
            mask |= {5, 6}
        M.set(2, mask, False)
        define(5 in mask)
        import_export(12 in mask)
        if p & FULL and not s["guest"]:
            M.text[(2, 6)] = "&Access Privileges"
            M.menu(22, True)
            M.set(22, (1, 2, 3), True)
        else:
            if s["password_empty"]:
                M.set(2, [6], False)
            M.text[(2, 6)] = "C&hange Password..."
            M.menu(22, False)
            M.set(22, (1, 2, 3), False)
    elif cls == 7:
        M.set(2, (1, 2, 5, 6, 7, 9, 10, 11, 13, 14, 17, 18, 19), False)
        define(True)
        if s["abort_off"]:
            M.set(2, (3, 16), False)
            M.set(4, (1, 2, 3, 4), False)

    # ---- Edit
    M.menu(3, True)
    can_format = False
    if cls in (3, 6, 9):
        if mode == 2:
            can_format = editable and bool(p & DESIGN)
        else:
            can_format = editable and mode == 0 and kind == 1 and not s["flags"] & 0x31
    if cls == 8:
        M.set(3, range(1, 20), False)
        M.set(3, [16], True)
    elif cls == 4:
        M.set(3, range(8, 20), False)
        M.set(3, (1, 3, 4, 5, 6, 7, 10), False)
    elif cls == 7:
        M.menu(3, not running)
        M.set(3, range(1, 20), False)
        M.set(3, [4], not running)
    else:
        edit_menu(s, M, cls, editable, writable, n)
        spelling(s, M, editable, n)
    # Preferences (menu 29) is not compared; Undo and Paste texts.
    own = cls in (3, 6, 9)
    if not own:
        M.text[(3, 1)] = "&Undo " if M.on[3][1] else "Can't &Undo\tCtrl+Z"
    elif s["undo"] == 0:
        M.text[(3, 1)] = "Can't &Undo\tCtrl+Z"
    else:
        M.text[(3, 1)] = ("&Redo " if s["redo"] else "&Undo ") + UNDO[s["undo"] - 1] + "\tCtrl+Z"
    # Paste names the OLE object waiting on the clipboard, and none of
    # these clipboards holds one: no name, whatever kinds it offers.
    M.text[(3, 5)] = "&Paste \tCtrl+V"

    # ---- Mode menus
    if cls in (3, 6, 8, 9):
        if mode == 2:
            layout_menus(s, M, can_format, editable)
        else:
            browse_menus(s, M, cls, n, writable)
    # ---- Format (outside Layout)
    if cls in (3, 6, 9) and mode != 2:
        for m in (11, 13, 14, 15, 19, 18):
            M.menu(m, can_format)
        M.menu(6, mode != 3 and not no_access)
        M.set(6, (1, 2, 3, 4, 5, 6, 8), can_format)
        M.check(6, 10, s["text_ruler"])
        if can_format:
            text_checks(s, M)
    # ---- Navigation
    if cls in (3, 6, 8, 9):
        M.menu(9, True)
        M.set(9, range(1, 17), True)
        if not can_format:
            M.set(9, (11, 12, 13, 14), False)
        if mode != 1:
            M.set(9, [16], False)
        if bits(s, 26) and not bits(s, 7):
            if not s["list_view"]:
                M.set(9, (3, 4, 5, 6, 7), False)
            M.set(9, [16], False)
    # ---- Script
    if cls in (3, 6, 8, 9):
        M.set(7, [1], cls == 3 and p & 0x80 and not s["read_only"])
        M.menu(7, True)
    return cls


def edit_menu(s, M, cls, editable, writable, n):
    p, mode, kind = s["privileges"], s["mode"], s["kind"]
    text_context = (kind in (1, 3, 4) and s["place"] in (1, 2)) or \
        (editable and mode == 2 and p & DESIGN)  # no text editor in these situations
    special = text_context or (writable and kind == 2)
    M.set(3, [1], s["undo"] != 0)
    M.set(3, list(range(3, 11)) + [17, 18, 19], False)
    M.set(3, [12], special)
    M.menu(10, special)
    if special:
        read_only_owner = s["read_only"]
        indexed = s["index_flags"] & 1 or (not s["index_flags"] & 2 and not read_only_owner)
        M.set(10, [1], mode in (0, 1) and s["field_class"] in (1, 2) and s["field_type"] != 5
              and indexed)
        last = writable and s["remembered"] and mode in (0, 1)
        M.set(10, (2, 15), last)
        M.set(10, (4, 5, 6), mode == 2 or (kind != 2 and writable))
        M.set(10, (8, 9, 10, 11, 12, 14), mode == 2)
    M.set(3, (13, 16), not s["paused"])
    M.menu(21, not s["paused"])
    # Objects: no OLE object in these situations.
    M.set(21, [1], not s["read_only"])
    M.check(21, 3, bits(s, 24))
    M.set(21, [2], editable if mode == 2 else (kind == 2 and writable))
    M.set(21, [5], False)
    clip = s["clip"]
    no_access = bits(s, 14)
    if mode == 2:
        if p & DESIGN and editable:
            M.set(3, (5, 6, 19), clip != 0)
            M.set(3, (10, 17), True)
            M.set(3, (3, 4, 7, 9), s["selected"] > 0)
    elif mode == 1:
        if not no_access:
            M.set(3, [4], True)
    elif mode == 0:
        if not s["paused"] and not no_access:
            M.set(3, (4, 18), kind == 0 and n > 0)
    else:
        M.set(3, [4], s["running"])
    if kind == 2:
        data = bool(s["running"])
        M.set(3, (5, 6, 19), clip & CONTAINER_KINDS and writable)
        M.set(3, (3, 7), data and writable)
        M.set(3, [4], data)
    elif kind in (1, 3, 4):
        M.set(3, (10, 17), kind == 1)
        M.set(3, (5, 6, 19), clip & TEXT_KINDS and writable)
        selection = s["running"] or kind != 1
        M.set(3, (3, 7), selection and writable)
        M.set(3, [4], selection)
    elif kind == 6:
        M.set(3, [4], True)


def spelling(s, M, editable, n):
    p, mode = s["privileges"], s["mode"]
    allowed = (mode == 0 and not bits(s, 14)) or (mode == 2 and p & DESIGN and editable)
    M.set(3, [14], allowed)
    M.menu(12, allowed)
    M.set(12, [7], allowed)
    if not allowed:
        return
    ready = s["spell_ready"]
    M.set(12, [1], False)  # no selection in these situations
    M.set(12, [2], ready and (n > 0 or mode == 2))
    M.text[(12, 2)] = "Check &Layout..." if mode == 2 else "Check &Record..."
    M.set(12, [3], ready and n > 0 and mode == 0)
    M.set(12, [5], s["flagged"])
    M.set(12, [8], ready and s["user_dictionary"])


def browse_menus(s, M, cls, n, writable):
    p, mode, kind = s["privileges"], s["mode"], s["kind"]
    no_access, view_only = bits(s, 14), bits(s, 19)
    paused = s["paused"]
    M.set(4, (1, 2, 3, 4), cls != 9 and not (paused and s["abort_off"]))
    if not p & DESIGN:
        M.set(4, [3], False)
    if no_access or paused or cls == 9:
        M.menu(5, False)
        M.set(4, range(6, 18), False)
    else:
        M.menu(5, True)
        M.set(5, [3], s["records"] > 0 and s["requests"] > 0)
        M.set(5, [4], mode == 1)
        M.set(5, [1], s["subset"] or mode == 1)
        M.set(5, [2], mode == 0)
        M.set(5, (9, 10), mode != 3)
        M.set(4, list(range(6, 10)) + list(range(12, 18)), False)
        M.set(4, [2], s["records"] > 0)
        M.set(4, [11], n > 0 and mode != 1)
        M.set(5, (6, 7), mode == 0 and n > 0)
    flags = s["relation_flags"]
    # Revert: only a portal row is edited through a relation here, with
    # nothing typed.
    if kind == 6 and not flags & 1 and flags & 2:
        M.set(4, [15], True)
    M.check(5, 9, not s["list_view"])
    M.check(5, 10, s["list_view"])
    if mode != M.mode_menu_mode:
        M.check(4, 1, mode == 0)
        M.check(4, 2, mode == 1)
        M.check(4, 4, mode == 3)
        texts = REQUEST_TEXTS if mode == 1 else RECORD_TEXTS
        for i, item in enumerate((6, 7, 8, 15)):
            M.text[(4, item)] = texts[i]
        M.mode_menu_mode = mode
    M.menu(4, True)
    if mode == 0 and not paused and cls != 9 and not s["read_only"] and not no_access \
            and not view_only:
        if kind == 6:
            r, rows, rp = s["portal_row"], s["related_count"], s["related_privileges"]
            valid = 0 < r <= rows
            M.set(4, [7], valid and rp & CREATE and flags & 2)
            M.set(4, (8, 16), valid and rp & DELETE and s["portal_options"] & 4)
            M.set(4, (12, 13, 15), False)
            M.set(4, (6, 9, 11), False)  # a full update
        else:
            M.set(4, (6, 7), p & CREATE)
            if n == 0:
                M.set(4, [7], False)
            if n > 0:
                M.set(4, (8, 9, 16), p & DELETE)
            if s["place"] == 1 and kind != 0:
                M.set(4, [12], writable and s["field_class"] == 1)
                M.set(4, [13], p & EDIT)
    if mode == 1 and not no_access:
        M.set(4, (6, 7, 17), True)
        M.set(4, (8, 16), s["requests"] > 1)
    if cls == 8:
        M.menu(4, False)
        M.menu(5, False)


def layout_menus(s, M, can_format, editable):
    p = s["privileges"]
    for m in (11, 13, 14, 15, 19, 18):
        M.menu(m, can_format)
    M.menu(26, True)
    # Layout's Mode menu.
    M.menu(23, True)
    M.set(23, [2], s["records"] > 0)
    M.set(23, range(6, 16), False)
    if p & DESIGN and not s["read_only"]:
        M.set(23, [13], not s["guest"])
        M.set(23, (6, 7, 15), True)
        if not bits(s, 14) and not bits(s, 19):
            M.set(23, (10, 11, 14), True)
            M.set(23, [8], s["layouts"] > 1)
    M.menu(24, can_format)
    for item, flag in SHOW_CHECKS:
        M.check(24, item, bits(s, flag))
    M.menu(25, can_format)
    selected = s["selected"]
    if can_format:
        M.set(25, range(3, 9), selected > 0)
        M.set(25, [9], s["kinds"] & 0x13FF)
        M.set(25, [1], selected > 1)
        M.set(25, [2], s["kinds"] & (1 << 8))
        M.set(25, [4], s["object_flags"] & 2)
        M.set(25, [11], selected > 0 and (s["align_h"] or s["align_v"]))
    M.check(25, 14, bits(s, 1))
    M.set(26, range(1, 7), can_format)
    M.set(26, (14, 19), selected > 0)
    if can_format:
        text_checks(s, M)
        M.check(23, 3, True)
        kinds, types = s["kinds"], s["field_types"]
        merge = s["text_flags"] & 8
        if selected == 0:
            M.set(26, [8], True)
            M.set(26, (9, 10, 11, 12, 16, 17), True)  # no text editor
            M.set(26, [13], kinds & (1 << 11))
        else:
            M.set(26, [8], kinds & 3)
            M.set(26, [9], types & (1 << 2) or merge)
            M.set(26, [10], types & (1 << 3) or merge)
            M.set(26, [11], types & (1 << 4) or merge)
            M.set(26, [12], kinds & (1 << 2) or types & (1 << 5))
            M.set(26, (16, 17), kinds & 1)
            M.set(26, [13], kinds & (1 << 11))
    else:
        M.set(26, list(range(8, 14)) + [16, 17], False)


def text_checks(s, M):
    m0, m1 = s["mixed0"], s["mixed1"]
    size, style, para = s["size"], s["style"], s["paragraph"]
    size_known = not m0 & 0x20
    for i, v in enumerate(SIZES):
        M.check(13, i + 1, size_known and v == size)
    custom = size_known and para & 0x40
    if custom:
        M.text[(13, 14)] = f"{size} Point"
    M.check(13, 14, custom)
    none = m0 & 0x80 and style == 0
    M.check(14, 1, not none and style == 0)
    for item, bit in STYLE_CHECKS:
        M.check(14, item, not none and style & bit)
    title = style & 0x30 == 0x30
    M.check(14, 12, not none and not title and style & 0x10)
    M.check(14, 13, not none and not title and style & 0x20)
    M.check(14, 14, not none and title)
    horizontal = not m1 & 2
    M.check(15, 1, horizontal and para & 1)
    M.check(15, 2, horizontal and para & 2)
    M.check(15, 3, horizontal and para & 4)
    M.check(15, 4, horizontal and not para & 7)
    layout = s["mode"] == 2
    M.set(15, (6, 7, 8), layout)
    vertical = layout and not m1 & 4
    M.check(15, 6, vertical and not para & 0x180)
    M.check(15, 7, vertical and para & 0x80)
    M.check(15, 8, vertical and para & 0x100)
    spacing = not m1 & 8
    M.check(19, 1, spacing and para & 8)
    M.check(19, 2, spacing and para & 0x10)
    M.check(19, 4, spacing and not para & 0x18)
    chosen = 0 if m1 & 0x10 else s["colour"]
    for item in range(1, COUNTS[18] + 1):
        M.check(18, item, item == chosen)


def render(M):
    out = []
    for m in MENUS:
        field = "1" if M.on[m][0] else "0"
        for i in range(1, min(COUNTS[m], 31) + 1):
            # An item counts as enabled only inside an enabled menu.
            usable = M.on[m][0] and M.on[m][i]
            field += ("1" if usable else "0") + ("c" if M.checked[m][i] else "")
        texts = [M.text[k].replace("\t", "\\t") for k in sorted(M.text) if k[0] == m]
        out.append(field + ("|" + "|".join(texts) if texts else ""))
    return "\t".join(out)


def main():
    M = Menus()
    for line in sys.stdin:
        if not line.strip():
            continue
        s = dict(zip(FIELDS, map(int, line.split())))
        full_update(s, M)
        print(render(M))


if __name__ == "__main__":
    main()
