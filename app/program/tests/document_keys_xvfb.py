#!/usr/bin/env python3
"""The document window's keys and wheel as real X input (xdotool) on
qxpro40 under Xvfb with a database file open in Browse mode, no field
being edited: the events the program logs as handed to the document code
(handler, key code, modifier word) equal, key for key, a transcription of
the key table here (F2, which opens the layouts pop-up, is pressed once
near the end). A key that the compiled Browse accelerator table
routes is the table's (a command, no event). The wheel's notches step
records in form view. A key the record area hands on while no field is
being edited is answered by the alert "Before typing, press Tab, click in
a field, or choose the New Record menu command.", which Return closes
(X input is taken in order: the alert's loop takes it). Tab comes last (an
empty file may answer it with an alert).

usage: document_keys_xvfb.py BIN_DIR MAKE_DATABASES

Exits 77 (skipped) when Xvfb, xdotool or the back end are missing.
"""
import os
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "..", "..", "platform", "display", "sdl", "tests"))
import program_keys_xvfb as keys_check  # noqa: E402
from program_xvfb import XSession  # noqa: E402
from xvfb_test import SKIP, check, lacking, wait_for, x  # noqa: E402

TOOLS = ["Xvfb", "xdotool", "xwininfo"]
TITLE = "Quindoral Pro"
HANDLERS = ("BrowseKey", "StatusAreaKey", "ScrollDocumentWindow", "LayoutKey", "LayoutTextKey",
            "StepRecord", "GoToLayout", "DoMenuCommand")

# xdotool names -> virtual keys, and the character WM_CHAR brings (None:
# no character).
VK = {"Home": 0x24, "End": 0x23, "Prior": 0x21, "Next": 0x22, "Left": 0x25, "Right": 0x27,
      "Up": 0x26, "Down": 0x28, "Delete": 0x2E, "Tab": 0x09, "F2": 0x71, "F3": 0x72,
      "Escape": 0x1B, "Return": 0x0D, "KP_Enter": 0x0D, "space": 0x20, "5": 0x35}
CHARACTER = {"Tab": 9, "Escape": 27, "Return": 13, "KP_Enter": 13, "space": 32, "5": 0x35}
VERTICAL, HORIZONTAL = 0, 1


def translate(vk, ctrl, alt, in_field):
    """(translated, key, key data, function key) as the key table says."""
    if vk in (0x24, 0x23):
        home = vk == 0x24
        if in_field:
            return True, (30 if ctrl else 28) if home else (31 if ctrl else 29), -1, False
        return True, 115 if home else 119, 0, False
    fixed = {0x21: 116, 0x22: 121, 0x25: 28, 0x27: 29, 0x26: 30, 0x28: 31, 0x2E: 127}
    if vk in fixed:
        return True, fixed[vk], 0, False
    if vk in (0x71, 0x72):
        return True, vk, 0, True
    if vk == 0x09:
        return ctrl, vk, 0, False
    # Ctrl with a digit runs a script of that key (the file has none).
    return False, vk, 0, False


def document_key(key, data, function_key, extended, shift, ctrl, in_field, number_box=False):
    # While the status area's number box is edited, keys go to the area.
    target, message = (3 if number_box else 1), key
    if key == 27:
        message = 0x351B
        target = 1 if in_field else 3
    elif key == 10 or (key == 13 and extended):
        message = 3
    modifiers = 0x0200 if shift else 0
    if ctrl and key == 32:
        message = 0xCA
    elif data == -1:
        modifiers |= 0x0100
    elif ctrl:
        if key == 127 and in_field:
            message = 0x1B
        else:
            modifiers |= 0x0800
    if function_key:
        return [("StatusAreaKey", key, modifiers | 0x2000, 0)]
    return [("BrowseKey" if target == 1 else "StatusAreaKey", message, modifiers, 0)]


def expected(name, in_field=False, number_box=False):
    parts = name.split("+")
    key, held = parts[-1], set(parts[:-1])
    ctrl, alt, shift = "ctrl" in held, "alt" in held, "shift" in held
    events = []
    translated, code, data, function_key = translate(VK[key], ctrl, alt, in_field)
    if translated:
        if code in (115, 119):
            events.append(("ScrollDocumentWindow", code, 0, VERTICAL))
        elif code in (116, 121):
            events.append(("ScrollDocumentWindow", 22 if code == 116 else 23, 0,
                           HORIZONTAL if ctrl else VERTICAL))
        else:
            events += document_key(code, data, function_key, key == "KP_Enter", shift, ctrl,
                                   in_field)
    character = CHARACTER.get(key)
    if character is not None and not alt and not (ctrl and key not in ("space",)):
        events += document_key(character, 0, False, key == "KP_Enter", shift, ctrl, in_field,
                               number_box)
    return events


def answered_by_alert(want):
    """Whether a key's events leave the alert of no field being edited:
    the record area keeps Tab (without Option) and Enter, and hands every
    other key to the field, of which there is none."""
    return any(handler == "BrowseKey" and message != 3 and not (message == 9 and not
                                                                 modifiers & 0x0800)
               for handler, message, modifiers, _ in want)


def events(log):
    try:
        with open(log, encoding="utf-8", errors="replace") as f:
            lines = f.read().splitlines()
    except FileNotFoundError:
        return []
    seen = []
    for line in lines:
        parts = line.split()
        if len(parts) == 5 and parts[0] == "event" and parts[1] in HANDLERS:
            seen.append((parts[1], int(parts[2], 16), int(parts[3], 16), int(parts[4])))
    return seen


def commands(log):
    return keys_check.commands(log)


def accelerated(table, name):
    parts = name.split("+")
    flags = sum(bit for bit, m in ((0x08, "ctrl"), (0x04, "shift"), (0x10, "alt"))
                if m in parts[:-1])
    return any(f & 0x1C == flags and k == VK[parts[-1]] for f, k, _ in table)


def main():
    bin_dir, make_databases = sys.argv[1], sys.argv[2]
    if lacking(bin_dir, TOOLS):
        return SKIP
    table = keys_check.table(os.path.join(bin_dir, "QXRSRC.DLL"), "BRWSACCELS")
    if not table:
        return 1
    pressed = ["Home", "End", "Left", "Right", "Up", "Down", "Prior", "ctrl+Prior", "Next",
               "ctrl+Next", "Delete", "ctrl+Tab", "F3", "Escape", "KP_Enter", "Return",
               "ctrl+space", "ctrl+5", "ctrl+alt+5"]
    with XSession("qxdockeys-") as session:
        work = session.work
        log = os.path.join(work, "keys.log")
        session.program = keys_check.start_with_file(bin_dir, make_databases, work, log)
        window = x("xdotool", "search", "--sync", "--name", TITLE,
                   timeout=60).decode().split()[0]
        x("xdotool", "windowfocus", "--sync", window)
        # Escape starts the number box; Return or Enter takes it.
        number_box = False
        for name in pressed:
            before, routed = len(events(log)), len(commands(log))
            x("xdotool", "key", "--window", window, name)
            if accelerated(table, name):
                wait_for(lambda: len(commands(log)) > routed, 10)
                check(events(log)[before:] == [],
                      f"{name}: the accelerator table's, no event")
                continue
            want = expected(name, number_box=number_box)
            if name == "Escape":
                number_box = not number_box
            elif name in ("KP_Enter", "Return"):
                number_box = False
            if want:
                wait_for(lambda: len(events(log)) >= before + len(want), 10)
            else:
                # A key with no event: the next key's events show it made none.
                x("xdotool", "key", "--window", window, "F3")
                want_f3 = expected("F3")
                wait_for(lambda: len(events(log)) >= before + len(want_f3), 10)
                got = events(log)[before:]
                check(got == want_f3, f"{name}: no event ({got[:-1] if got else got})")
                continue
            got = events(log)[before:]
            check(got == want, f"{name}: {got} (the table: {want})")
            if answered_by_alert(want):
                x("xdotool", "key", "--window", window, "Return")
        # The wheel over the document window: a notch away steps back, one
        # towards the user forward (form view).
        geometry = x("xdotool", "getwindowgeometry", "--shell", window).decode()
        size = dict(l.split("=") for l in geometry.split() if "=" in l)
        x("xdotool", "mousemove", "--window", window, str(int(size["WIDTH"]) * 3 // 10),
          str(int(size["HEIGHT"]) * 4 // 10))
        for button, step in (("4", 0), ("5", 1)):
            before = len(events(log))
            x("xdotool", "click", "--window", window, button)
            wait_for(lambda: len(events(log)) > before, 10)
            got = events(log)[before:]
            check(got == [("StepRecord", step, 0, 0)], f"wheel button {button}: {got}")
        # F2 opens the layouts pop-up, which takes the Escape that closes
        # it: the next key is the document's again.
        before = len(events(log))
        x("xdotool", "key", "--window", window, "F2")
        wait_for(lambda: len(events(log)) > before, 10)
        got = events(log)[before:]
        check(got == expected("F2"), f"F2: {got} (the table: {expected('F2')})")
        time.sleep(1)
        x("xdotool", "key", "Escape")
        before = len(events(log))
        x("xdotool", "key", "--window", window, "F3")
        wait_for(lambda: len(events(log)) > before, 10)
        got = events(log)[before:]
        check(got == expected("F3"), f"after the pop-up's Escape, F3: {got}")
        before = len(events(log))
        x("xdotool", "key", "--window", window, "Tab")
        wait_for(lambda: len(events(log)) > before, 10)
        got = events(log)[before:before + 1]
        check(got == expected("Tab"), f"Tab: {got} (the table: {expected('Tab')})")
    return session.code


if __name__ == "__main__":
    sys.exit(main())
