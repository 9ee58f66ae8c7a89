#!/usr/bin/env python3
"""A model of typing into the styled-text editor, written from its rules
and not from the code: text bytes, style runs, the pending style, the
smart-quote rule and the delete keys.

Input (a file named on the command line), one keystroke per line, JSON:
  text      the text before, hexadecimal bytes (Macintosh set)
  runs      [[start, style], ...] style runs before (styles are numbers)
  pending   the pending style or null
  sel       [start, end] of the selection before
  upper     whether a caret shows at the end of the upper line
  smart     whether smart quotes are on
  types     {style: font type} of every style named
  lines     the line starts (the test's line table)
  word      [previous word start, next word end] at the caret
  key, mods the character and the event modifiers
  after     {"text", "runs", "sel"} as the editor left them
The model computes "after" from the rest; the first difference is printed
and the exit status is 1. "ok N" when all N keystrokes agree.
"""
import json
import sys

COMMAND, OPTION = 0x0100, 0x0800
QUOTES = [0x27, 0xD4, 0xD5, 0x22, 0xD2, 0xD3]  # straight, opening, closing; single then double
OPENERS = {ord("("), ord("<"), ord("["), ord("{"), 0xCA}
RETURN = 13


def smart_quote(typed, previous):
    """The quote a straight one becomes after the previous character (None:
    the text's start)."""
    single, double = typed == QUOTES[0], typed == QUOTES[3]
    if not single and not double:
        return typed
    opens = previous is None or previous <= 32 or previous in OPENERS
    if single:
        return QUOTES[1] if opens or previous == QUOTES[4] else QUOTES[2]
    return QUOTES[4] if opens or previous == QUOTES[1] else QUOTES[5]


def per_byte(runs, n):
    """The style of every byte, and the style of an empty text."""
    styles = []
    for i, (start, style) in enumerate(runs):
        end = runs[i + 1][0] if i + 1 < len(runs) else n
        styles += [style] * (end - start)
    return styles, runs[0][1]


def grouped(styles, empty_style):
    if not styles:
        return [[0, empty_style]]
    runs = []
    for i, s in enumerate(styles):
        if not runs or runs[-1][1] != s:
            runs.append([i, s])
    return runs


class State:
    def __init__(self, r):
        self.text = bytearray.fromhex(r["text"])
        self.styles, self.empty = per_byte(r["runs"], len(self.text))
        self.run_starts = {start for start, _ in r["runs"]}
        self.pending = r["pending"]
        self.sel = sorted(r["sel"])

    def delete(self, lo, hi):
        """Deleting: a range that began at a run start leaves its style
        pending; the whole text keeps its first style."""
        if lo >= hi:
            return
        whole = lo == 0 and hi == len(self.text)
        self.pending = None
        if lo in self.run_starts:
            self.pending = self.styles[lo]
        if whole:
            self.empty = self.styles[0]
            self.pending = self.styles[0]
        del self.text[lo:hi]
        del self.styles[lo:hi]
        self.sel = [lo, lo]

    def typing_style(self, at):
        """The style typed bytes take: the pending style, else the run's
        before (the first run's at the start)."""
        if self.pending is not None:
            return self.pending
        if at > 0:
            return self.styles[at - 1]
        return self.styles[0] if self.styles else self.empty

    def insert(self, at, data):
        style = self.typing_style(at)
        self.text[at:at] = data
        self.styles[at:at] = [style] * len(data)
        self.pending = None
        self.sel = [at + len(data)] * 2


def caret_line(lines, x, upper):
    line = max(i for i, start in enumerate(lines) if start <= x)
    if upper and line > 0 and lines[line] == x:
        line -= 1
    return line


def line_end(lines, line, text):
    start = lines[line]
    end = lines[line + 1] if line + 1 < len(lines) else len(text)
    end = max(end, start)
    return end - 1 if end > start and text[end - 1] == RETURN else end


def step(r):
    s = State(r)
    key, mods = r["key"], r["mods"]
    command = bool(mods & COMMAND)
    option = bool(mods & OPTION) and not command
    lo, hi = s.sel
    n = len(s.text)
    if key in (8, 127):
        if lo < hi:
            s.delete(lo, hi)
        elif key == 8 and lo > 0:
            x = lo
            if command:
                start = min(r["lines"][caret_line(r["lines"], x, r["upper"])], x)
            elif option:
                start = r["word"][0]
            else:
                start = x - 1
            s.delete(start, x)
        elif key == 127 and lo < n:
            x = lo
            if command:
                end = max(line_end(r["lines"], caret_line(r["lines"], x, r["upper"]), s.text), x)
            elif option:
                end = min(r["word"][1], n)
            else:
                end = x + 1
            s.delete(x, end)
    elif key == 27:
        s.delete(0, n)
    else:
        s.delete(lo, hi)
        at = s.sel[0]
        typed = key
        if r["smart"] and not command and key in (QUOTES[0], QUOTES[3]):
            if r["types"][str(s.typing_style(at))] in (2, 3):
                typed = smart_quote(key, s.text[at - 1] if at > 0 else None)
        s.insert(at, bytes([typed]))
    return {"text": s.text.hex(), "runs": grouped(s.styles, s.empty), "sel": s.sel}


def main():
    count = 0
    with open(sys.argv[1]) as f:
        for number, line in enumerate(f, 1):
            r = json.loads(line)
            want = step(r)
            got = r["after"]
            got = {"text": got["text"], "runs": got["runs"], "sel": sorted(got["sel"])}
            if want != got:
                print(f"keystroke {number}: key {r['key']} mods {r['mods']:#x}")
                print(f"  before {r['text']} runs {r['runs']} sel {r['sel']} pending {r['pending']}")
                print(f"  model  {want}")
                print(f"  editor {got}")
                return 1
            count += 1
    print(f"ok {count}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
