#!/usr/bin/env python3
"""Clicks and the clipboard in qxdesk's Styled Text window under Xvfb
through the SDL back end, with real X input (xdotool) and another program
on the X clipboard (xclip): a double click selects a word, Ctrl+C puts it
where xclip reads it in UTF-8, and text xclip puts pastes in as the same
characters (the editor holds them in the Macintosh set); Format > Open
Link hands the link around the caret to the opener (recorded).

usage: clipboard_xvfb.py BIN_DIR WORK_DIR
Exits 77 (skipped) when Xvfb, xdotool, xclip or the back end are missing.
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import styled_desk  # noqa: E402

desk = styled_desk.desk

PASTED = "Zürich “quoted” "
LINK = "http://example.org/a?b=1"


def logged(log, prefix):
    for line in reversed(log.lines()):
        if line.startswith(prefix):
            return line[len(prefix):]
    return None


def check(log):
    desk.x("xdotool", "key", "alt+w", "y")
    desk.check(desk.wait_for(lambda: log.value("styled text at ") is not None),
               "the Styled Text window opens")
    origin = log.value("styled text at ")
    point = desk.at(1, (origin[0] + 30, origin[1] + 12))
    desk.x("xdotool", "mousemove", *point, "click", "--repeat", "2", "--delay", "80", "1")

    def selected():
        sel = logged(log, "styled text selection ")
        return sel and [int(v) for v in sel.split()]
    desk.check(desk.wait_for(lambda: selected() and selected()[1] > selected()[0]),
               "a double click selects a word")
    start, end = selected()
    text = bytes.fromhex(logged(log, "styled text bytes "))
    word = text[start:end]
    desk.check(word.strip() == word and len(word) > 0, f"the selection is a word: {word!r}")
    desk.x("xdotool", "key", "ctrl+c")
    desk.check(desk.wait_for(lambda: "styled text clipboard c 1" in log.lines()),
               "the editor copies")
    want = word.decode("mac_roman")
    desk.check(desk.wait_for(lambda: desk.xclip_out() == want),
               f"xclip reads the word in UTF-8: {desk.xclip_out()!r} for {want!r}")
    desk.xclip_in(PASTED.encode("utf-8"))
    desk.x("xdotool", "key", "ctrl+v")
    after = text[:start] + PASTED.encode("mac_roman") + text[end:]
    desk.check(desk.wait_for(lambda: bytes.fromhex(logged(log, "styled text bytes ")) == after),
               "xclip's text pastes in as the same characters")
    # A link typed in, the caret moved into it, Format > Open Link: the
    # opener (recorded, not started) is given the link whole.
    desk.x("xdotool", "type", "--delay", "30", " <" + LINK + "> ")
    desk.x("xdotool", "key", "Left", "Left", "Left", "Left")
    menu = log.value("format menu at ")
    popups = log.lines().count("popup")
    desk.x("xdotool", "mousemove", *desk.at(1, menu[:2]), "click", "1")
    desk.wait_for(lambda: log.lines().count("popup") > popups)
    desk.x("xdotool", "key", "k")
    desk.check(desk.wait_for(lambda: f"styled text link {LINK} 0" in log.lines()),
               "Open Link finds the link around the caret")
    desk.check(f"styled text opened {LINK}" in log.lines(), "the opener is given the link")


if __name__ == "__main__":
    os.environ["QXDESK_RECORD_OPENS"] = "1"
    sys.exit(styled_desk.run(sys.argv[1], sys.argv[2], "clipboard_xvfb", ["xclip"], check))
