#!/usr/bin/env python3
"""Typing into qxdesk's Styled Text window under Xvfb through the SDL back
end with real X input (xdotool): a paragraph with quotes, a tab, returns,
Backspace and Ctrl+Backspace, smart quotes on. The text the desk logs
after the last key equals what the typing model (editing_model.py)
computes for the same keys from the text before them.

usage: typing_xvfb.py BIN_DIR WORK_DIR
Exits 77 (skipped) when Xvfb, xdotool or the back end are missing.
"""
import importlib.util
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))


def load(name, path):
    found = importlib.util.spec_from_file_location(name, path)
    module = importlib.util.module_from_spec(found)
    found.loader.exec_module(module)
    return module


model = load("editing_model", os.path.join(HERE, "editing_model.py"))
styled_desk = load("styled_desk", os.path.join(HERE, "styled_desk.py"))
desk = styled_desk.desk

# What is typed: ("type", text) through xdotool type, or ("key", name, the
# character and modifiers the editor takes for it).
COMMAND = 0x0100
KEYS = [
    ("type", 'first "line" it\'s'),
    ("key", "Tab", 9, 0),
    ("type", "x"),
    ("key", "BackSpace", 8, 0),
    ("key", "Return", 13, 0),
    ("type", "second wrong"),
    ("key", "ctrl+BackSpace", 8, COMMAND),
    ("type", "('ok')"),
    ("key", "Return", 13, 0),
]


def expected(start_text):
    """The model's text after the keys, from the sample text the caret
    stands before (offset 0), smart quotes on, the font TrueType."""
    text = bytearray(start_text)
    caret = 0
    for entry in KEYS:
        keys = [(ord(c), 0) for c in entry[1]] if entry[0] == "type" else [(entry[2], entry[3])]
        for key, mods in keys:
            # Line starts: the typed lines are short, so lines start after
            # returns only (the caret's line is all the delete keys need).
            lines = [0] + [i + 1 for i in range(caret) if text[i] == model.RETURN]
            record = {"text": text.hex(), "runs": [[0, 0]], "pending": None,
                      "sel": [caret, caret], "upper": False, "smart": True, "types": {"0": 2},
                      "lines": lines, "word": [caret, caret], "key": key, "mods": mods}
            after = model.step(record)
            text = bytearray.fromhex(after["text"])
            caret = after["sel"][0]
    return bytes(text)


def logged_bytes(log):
    for line in reversed(log.lines()):
        if line.startswith("styled text bytes "):
            return bytes.fromhex(line[len("styled text bytes "):])
    return None


def check(log):
    # Window > Styled Text, then Format > Smart Quotes.
    desk.x("xdotool", "key", "alt+w", "y")
    desk.check(desk.wait_for(lambda: "command 311" in log.lines()), "the Styled Text window opens")
    menu = log.value("format menu at ")
    popups = log.lines().count("popup")
    desk.x("xdotool", "mousemove", *desk.at(1, menu[:2]), "click", "1")
    desk.wait_for(lambda: log.lines().count("popup") > popups)
    desk.x("xdotool", "key", "q")
    desk.check(desk.wait_for(lambda: "styled text smart quotes on" in log.lines()),
               "smart quotes go on")
    start = logged_bytes(log)
    desk.check(start is not None, "the window logs its text")
    for entry in KEYS:
        if entry[0] == "type":
            desk.x("xdotool", "type", "--delay", "60", entry[1])
        else:
            desk.x("xdotool", "key", entry[1])
    want = expected(start or b"")
    got = desk.wait_for(lambda: logged_bytes(log) == want and logged_bytes(log))
    desk.check(bool(got), f"the typed text equals the model's:\n  model  {want[:80]!r}\n"
               f"  editor {(logged_bytes(log) or b'')[:80]!r}")


if __name__ == "__main__":
    sys.exit(styled_desk.run(sys.argv[1], sys.argv[2], "typing_xvfb", [], check))
