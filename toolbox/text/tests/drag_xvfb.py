#!/usr/bin/env python3
"""Two Styled Text windows in qxdesk under Xvfb through the SDL back end,
with real X input (xdotool): a word copied in one pastes into the other
with Ctrl+C and Ctrl+V; a word dragged from one drops into the other as a
copy where the mouse let go; a word dragged within a window moves there.

usage: drag_xvfb.py BIN_DIR WORK_DIR
Exits 77 (skipped) when Xvfb, xdotool or the back end are missing.
"""
import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import styled_desk  # noqa: E402

desk = styled_desk.desk

FIRST, SECOND = "styled text", "styled text#2"


def logged(log, prefix):
    for line in reversed(log.lines()):
        if line.startswith(prefix):
            return line[len(prefix):]
    return None


def text_of(log, name):
    value = logged(log, name + " bytes ")
    return bytes.fromhex(value) if value is not None else None


def selection(log, name):
    value = logged(log, name + " selection ")
    return [int(v) for v in value.split()] if value else None


def point(log, name, dx, dy):
    origin = log.value(name + " at ")
    return desk.at(1, (origin[0] + dx, origin[1] + dy))


def select_word(log, name, dx, dy):
    """A double click; the word it selected."""
    desk.x("xdotool", "mousemove", *point(log, name, dx, dy), "click", "--repeat", "2",
           "--delay", "80", "1")
    desk.check(desk.wait_for(lambda: selection(log, name) and
                             selection(log, name)[1] > selection(log, name)[0]),
               f"a double click selects a word in {name}")
    start, end = selection(log, name)
    return text_of(log, name)[start:end]


def drag(log, frm, to):
    """Presses at frm, moves to `to` in steps, lets go."""
    desk.x("xdotool", "mousemove", *frm, "mousedown", "1")
    (fx, fy), (tx, ty) = [(int(a), int(b)) for a, b in (frm, to)]
    for step in range(1, 11):
        desk.x("xdotool", "mousemove", str(fx + (tx - fx) * step // 10),
               str(fy + (ty - fy) * step // 10))
        time.sleep(0.05)
    desk.x("xdotool", "mouseup", "1")


def check(log):
    for name in (FIRST, SECOND):
        desk.x("xdotool", "key", "alt+w", "y")
        desk.check(desk.wait_for(lambda: log.value(name + " at ") is not None),
                   f"{name} opens")
    moves = sum(1 for line in log.lines() if " at " in line)
    desk.x("xdotool", "key", "alt+w", "t")
    desk.wait_for(lambda: sum(1 for line in log.lines() if " at " in line) >= moves + 2)
    time.sleep(0.3)

    # Ctrl+C in the first, Ctrl+V in the second.
    word = select_word(log, FIRST, 30, 12)
    desk.x("xdotool", "key", "ctrl+c")
    desk.check(desk.wait_for(lambda: f"{FIRST} clipboard c 1" in log.lines()), "the first copies")
    desk.x("xdotool", "mousemove", *point(log, SECOND, 12, 12), "click", "1")
    desk.check(desk.wait_for(lambda: text_of(log, SECOND) is not None), "the second takes a click")
    before = text_of(log, SECOND)
    desk.x("xdotool", "key", "ctrl+v")
    desk.check(desk.wait_for(lambda: f"{SECOND} clipboard v 1" in log.lines()),
               "the second pastes")
    after = text_of(log, SECOND)
    desk.check(len(after) == len(before) + len(word) and word in after,
               f"the word pastes into the second window: {word!r}")

    # The first window's word dragged into the second: a copy there.
    first = text_of(log, FIRST)
    word = select_word(log, FIRST, 30, 12)
    second = text_of(log, SECOND)
    drag(log, point(log, FIRST, 30, 12), point(log, SECOND, 40, 40))
    desk.check(desk.wait_for(lambda: f"{SECOND} dropped {len(word)} copied" in log.lines()),
               "the drop copies into the second window")
    desk.check(text_of(log, FIRST) == first, "the first window keeps its text")
    got = text_of(log, SECOND)
    at = selection(log, SECOND)[0] - len(word)
    desk.check(got[at:at + len(word)] == word and got[:at] + got[at + len(word):] == second,
               f"the word is inserted where it dropped: {got[max(at - 10, 0):at + 20]!r}")

    # Within the second window: a word moves.
    word = select_word(log, SECOND, 30, 12)
    start = selection(log, SECOND)[0]
    second = text_of(log, SECOND)
    drag(log, point(log, SECOND, 30, 12), point(log, SECOND, 60, 60))
    desk.check(desk.wait_for(lambda: f"{SECOND} dropped {len(word)} moved" in log.lines()),
               "the drop moves the word within its window")
    got = text_of(log, SECOND)
    end = selection(log, SECOND)[0]
    desk.check(len(got) == len(second) and got[end - len(word):end] == word and end > start,
               f"the word moved after itself: {got[max(end - 20, 0):end + 10]!r}")
    desk.check(got[:start] + got[start:end - len(word)] + got[end:] ==
               second[:start] + second[start + len(word):],
               "only the word moved")


if __name__ == "__main__":
    sys.exit(styled_desk.run(sys.argv[1], sys.argv[2], "drag_xvfb", [], check))
