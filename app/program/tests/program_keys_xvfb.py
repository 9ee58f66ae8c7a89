#!/usr/bin/env python3
"""Every key of the Browse accelerator table pressed as real X input
(xdotool) on qxpro40 under Xvfb with a database file open: the commands the
program logs as routed equal, key for key, the table as the reference reader
of the command resources decodes it from the compiled resource library.
The dialogs the keys open (File > Open, Open from Hosts, Define Fields,
Sort, Omit Multiple, and the question of Delete Record) are cancelled with
Escape when their items are enabled. Ctrl+L switches to Layout mode: the bar takes
Layout's menus (its titles as the program reads them back from the
platform's bar, logged, and a changed top band of the X framebuffer), the
Layout table then routes Ctrl+D to Edit > Duplicate (0x0309, or nothing
while no object is selected) and Ctrl+B back to Browse (0x1701), whose menus come back (the same titles and band as
before) and whose table the remaining keys meet again. Ctrl+W comes next to last
(File > Close, routed as SC_CLOSE) and Ctrl+Q last (File > Exit ends the
program with 0). Ctrl+Tab routes nothing (it is a key for the field, and
with none being edited its alert is answered by Return). A key whose command names an
item its menu does not have (Alt+B: item 17 of the Navigation menu's 16)
routes nothing, as a disabled item routes nothing: File > Open and the
mode switches must route; every other key routes its own command or, where
the menu rules disable its item in the state reached, nothing.

usage: program_keys_xvfb.py BIN_DIR MAKE_DATABASES

Exits 77 (skipped) when Xvfb, xdotool or the back end are missing.
"""
import os
import struct
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "..", "platform", "display", "sdl", "tests"))
sys.path.insert(0, os.path.join(HERE, "..", "..", "support", "tests"))
import command_resources_check as reader  # noqa: E402
from program_xvfb import XSession  # noqa: E402
from xvfb_test import (SKIP, at_rest, check, lacking, wait_for,  # noqa: E402
                       window_origin, x)

TOOLS = ["Xvfb", "xdotool", "xwininfo", "xwd"]
SCREEN = (800, 600)
TITLE = "Quindoral Pro"
RT_ACCELERATOR = 9
FILE_OPEN, FILE_CLOSE, FILE_EXIT = 0x0202, 0x0203, 0x0210
# Commands that open a modal dialog, cancelled with Escape: File > Open, Open
# from Hosts, Define Fields, Delete Record's question, Sort, Omit Multiple.
DIALOGS = (FILE_OPEN, 0x0211, 0x1C01, 0x0408, 0x040B, 0x0507)
MODE_LAYOUT = 0x0403
# In Layout mode: Ctrl+D and Ctrl+B as the Layout table routes them.
LAYOUT_DUPLICATE = 0x0309
LAYOUT_KEYS = [("ctrl+d", LAYOUT_DUPLICATE), ("ctrl+b", 0x1701)]
# The commands that must route in this state (a file of three records in
# Browse, no field entered): File > Open and the mode switches. Every other
# key routes its table's command or, where the menu rules disable the item
# in the state the earlier keys left (the field commands with no field
# entered, Undo with nothing done, Find All with every record found, the
# record commands in Find and Preview), nothing; which items the rules
# enable is checked against their tables by the menu rules' own check.
ALWAYS_ROUTED = (FILE_OPEN, 0x0401, 0x0402, MODE_LAYOUT, FILE_CLOSE, FILE_EXIT)


# The key sent after one whose item may be disabled (Window > Tile, which
# routes in every state the check reaches and changes nothing it looks at).
SENTINEL, SENTINEL_KEY = 0x0801, "shift+F4"
SENTINEL_LINE = "command 0x%04X" % SENTINEL


def may_be_disabled(command):
    return command not in ALWAYS_ROUTED


# The mode menus before the Script menu, as the log shows the bar's titles.
BROWSE_BAR, LAYOUT_BAR = "&Mode|&Select|Forma&t|S&cript", "&Mode|&Show|&Arrange|Forma&t|S&cript"
# The rows of the program's screen that hold its caption and menu bar (the
# document's content below them is redrawn by a mode switch and may differ).
BAR_BAND = 40

# Virtual keys as xdotool names them (letters and digits are themselves).
XKEYS = {0x08: "BackSpace", 0x2E: "Delete", 0x2D: "Insert", 0x22: "Next", 0x21: "Prior",
         0x28: "Down", 0x26: "Up", 0x73: "F4", 0x74: "F5", 0xBA: "semicolon", 0xBB: "equal",
         0xBC: "comma", 0xBD: "minus", 0xBE: "period", 0xDB: "bracketleft",
         0xDC: "backslash", 0xDD: "bracketright", 0xDE: "apostrophe"}


def resource(library, kind, name):
    """A resource's bytes from a module's resource directory (the layout
    qxrc writes: "QXRS", version 1, entries of type, name, offset from the
    entry, size; a type or name is a number, or 0x80000000 | the offset of
    its zero-ended text)."""
    data = open(library, "rb").read()
    at = data.find(b"QXRS\x01\x00\x00\x00")
    if at < 0:
        return None

    def named(value):
        if not value & 0x80000000:
            return value
        start = at + (value & 0x7FFFFFFF)
        return data[start:data.index(b"\0", start)].decode("cp1252")

    count, _ = struct.unpack_from("<II", data, at + 8)
    for k in range(count):
        entry = at + 16 + 16 * k
        type_, name_, offset, size = struct.unpack_from("<IIII", data, entry)
        if named(type_) == kind and named(name_) == name:
            return data[entry + offset:entry + offset + size]
    return None


def item_count(library, menu):
    """The number of items of a command menu ("MAC_MENU": id, enable bits,
    title, count); None for a menu the program builds itself."""
    record = resource(library, "MAC_MENU", menu)
    return struct.unpack_from("<HIHH", record)[3] if record else None


def table(library, name):
    """[(flags, virtual key, command)] in the table's order, as the
    reference reader decodes and checks it."""
    data = resource(library, RT_ACCELERATOR, name)
    if data is None:
        check(False, f"{name} is in the resource library")
        return []
    reader.check_table(name, data)
    for f in reader.failures:
        check(False, f)
    return [(f & 0x7F, k, c) for f, k, c in
            (struct.unpack_from("<BHH", data, at) for at in range(0, len(data), 5))]


def xdotool_key(flags, key):
    mods = [m for bit, m in ((0x08, "ctrl"), (0x04, "shift"), (0x10, "alt")) if flags & bit]
    return "+".join(mods + [XKEYS.get(key, chr(key).lower())])


def settled(path, quiet=1.0):
    """The capture has come to rest (see at_rest)."""
    return wait_for(at_rest(path, quiet))


def changed(path, since):
    return wait_for(lambda: os.path.exists(path) and os.path.getmtime(path) > since)


def commands(log):
    try:
        with open(log, encoding="utf-8", errors="replace") as f:
            return [l for l in f.read().splitlines() if l.startswith("command 0x")]
    except FileNotFoundError:
        return []


def bars(log):
    """The menu bars the program logged as drawn, as their titles."""
    try:
        with open(log, encoding="utf-8", errors="replace") as f:
            return [l[len("menu bar: "):] for l in f.read().splitlines()
                    if l.startswith("menu bar: ")]
    except FileNotFoundError:
        return []


def bar_band():
    """The X framebuffer's top rows of the program's screen (xwd -root:
    a header of 25 big-endian words, the colour entries, then the rows)."""
    ox, oy = window_origin(TITLE)
    data = x("xwd", "-root", "-silent")
    words = struct.unpack_from(">25I", data)
    header, bits, row, colours = words[0], words[11], words[12], words[19]
    pixels, step = header + 12 * colours, bits // 8
    return [data[pixels + (oy + r) * row + ox * step:pixels + (oy + r) * row + (ox + SCREEN[0]) * step]
            for r in range(BAR_BAND)]


def start_with_file(bin_dir, make_databases, work, log, arguments=()):
    """qxpro40 on the Xvfb screen with C:\\KEYS.QZ3 (three records) open, on a
    machine of its own in `work`, logging to `log`; once it is idle."""
    root = os.path.join(work, "c")
    os.makedirs(os.path.join(root, "WINDOWS", "Orlesk"))
    env = dict(os.environ, QX_DISPLAY="sdl", QX_SCREEN=f"{SCREEN[0]}x{SCREEN[1]}",
               QX_C_ROOT=root)
    env.pop("WAYLAND_DISPLAY", None)
    env["ASAN_OPTIONS"] = env.get("ASAN_OPTIONS", "") + ":detect_leaks=0"
    subprocess.run([make_databases, "--records", "3", "C:\\KEYS.QZ3"], env=env, check=True,
                   timeout=120)
    program = subprocess.Popen([os.path.join(bin_dir, "qxpro40"), "--log", log, *arguments,
                                "C:\\KEYS.QZ3"], env=env, stdout=subprocess.DEVNULL)
    check(bool(wait_for(lambda: "first idle tick" in open(log).read()
                        if os.path.exists(log) else False)),
          "the program with its file open is idle")
    return program


def focused_window():
    """The program's X window (the display's one window), given the focus."""
    window = x("xdotool", "search", "--sync", "--name", TITLE, timeout=60).decode().split()[0]
    x("xdotool", "windowfocus", "--sync", window)
    return window


def main():
    bin_dir, make_databases = sys.argv[1], sys.argv[2]
    if lacking(bin_dir, TOOLS):
        return SKIP
    keys = table(os.path.join(bin_dir, "QXRSRC.DLL"), "BRWSACCELS")
    if not keys:
        return 1
    # Close and Exit last, in that order.
    last = sorted((k for k in keys if k[2] in (FILE_CLOSE, FILE_EXIT)), key=lambda k: k[2])
    keys = [k for k in keys if k[2] not in (FILE_CLOSE, FILE_EXIT)] + last
    with XSession("qxkeys-") as session:
        work = session.work
        log, capture = os.path.join(work, "keys.log"), os.path.join(work, "keys.png")
        program = session.program = start_with_file(bin_dir, make_databases, work, log,
                                                    ["--capture", capture])
        window = focused_window()
        x("xdotool", "key", "ctrl+Tab")
        x("xdotool", "key", "--window", window, "Return")
        library = os.path.join(bin_dir, "QXRSRC.DLL")
        disabled = layout_disabled = sentinels = 0
        for flags, key, command in keys:
            before, shown = len(commands(log)), 0.0
            if command in DIALOGS:
                settled(capture)
                shown = os.path.getmtime(capture)
            if command == MODE_LAYOUT:
                settled(capture)
                browse_band, drawn = bar_band(), len(bars(log))
            x("xdotool", "key", "--window", window, xdotool_key(flags, key))
            if command == FILE_EXIT:
                program.wait(timeout=60)
            count = item_count(library, command >> 8)
            routed = count is None or (command & 0xFF) <= count
            fenced = routed and may_be_disabled(command) and command not in DIALOGS
            if fenced:
                # Whether a disabled item routed nothing is seen, not waited
                # out: Window > Tile always routes, and keys are handled in
                # order, so once its line is logged the key before it has
                # routed all it will.
                x("xdotool", "key", "--window", window, SENTINEL_KEY)
                sentinels += 1
                wait_for(lambda: commands(log)[before:].count(SENTINEL_LINE) >
                         (1 if command == SENTINEL else 0))
            elif routed:
                wait_for(lambda: len(commands(log)) > before)
            got = commands(log)[before:]
            if fenced and got and got[-1] == SENTINEL_LINE:
                got = got[:-1]
            want = ["command 0x%04X%s" % (command, " SC_CLOSE" if command == FILE_CLOSE else "")]
            if routed and may_be_disabled(command) and not got:
                routed = False
                disabled += 1
            check(got == (want if routed else []),
                  f"{xdotool_key(flags, key)}: {got} (the table: {want[0]})")
            if command in DIALOGS and routed:
                # The dialog drawn and still before Escape reaches it.
                changed(capture, shown)
                settled(capture)
                shown = os.path.getmtime(capture)
                x("xdotool", "key", "--window", window, "Escape")
                check(bool(changed(capture, shown)), "Escape cancels the dialog of 0x%04X" % command)
            if command == MODE_LAYOUT:
                wait_for(lambda: len(bars(log)) > drawn, 10)
                check(LAYOUT_BAR in (bars(log) or [""])[-1], f"Layout's bar: {bars(log)[-1:]}")
                check(bool(wait_for(lambda: bar_band() != browse_band, 10)),
                      "Layout's bar on the X screen")
                for name, layout_command in LAYOUT_KEYS:
                    before, drawn = len(commands(log)), len(bars(log))
                    x("xdotool", "key", "--window", window, name)
                    # Duplicate is disabled with no object selected.
                    optional = layout_command == LAYOUT_DUPLICATE
                    if optional:
                        x("xdotool", "key", "--window", window, SENTINEL_KEY)
                        sentinels += 1
                        wait_for(lambda: SENTINEL_LINE in commands(log)[before:])
                    else:
                        wait_for(lambda: len(commands(log)) > before)
                    got = [c for c in commands(log)[before:] if c != SENTINEL_LINE]
                    if optional and not got:
                        layout_disabled += 1
                        continue
                    check(got == ["command 0x%04X" % layout_command],
                          f"{name} in Layout mode: {got} (0x{layout_command:04X})")
                wait_for(lambda: len(bars(log)) > drawn, 10)
                check(BROWSE_BAR in (bars(log) or [""])[-1], f"Browse's bar: {bars(log)[-1:]}")
                check(bool(wait_for(lambda: bar_band() == browse_band, 10)),
                      "Browse's bar back on the X screen")
        unrouted = sum(1 for _, _, c in keys
                       if (item_count(library, c >> 8) or 0xFF) < (c & 0xFF))
        session.ended("Ctrl+Q ends the program")
        check(len(commands(log)) ==
              len(keys) - unrouted - disabled + len(LAYOUT_KEYS) - layout_disabled + sentinels,
              f"{len(commands(log))} commands routed for {len(keys)} keys and {sentinels} "
              f"fences, {unrouted} naming no item, {disabled} disabled (Ctrl+Tab routes none)")
    return session.code


if __name__ == "__main__":
    sys.exit(main())
