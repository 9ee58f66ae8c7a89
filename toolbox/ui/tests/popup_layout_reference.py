#!/usr/bin/env python3
"""The layout of the library's own pop-up menus, computed from its rules,
checked against what the pop-ups made.

Reads a JSON file: a list of cases, each with the screen's size, the point
the menu opens at, whether it is row-major, the margin and the extra size
of the pop-up, the submenu arrow's size, whether this is Windows 4, the
items (width and height as measured, a column break after it, hidden, opens
a submenu), and what was observed: the pop-up's screen rectangle and, per
item window, its position, its rectangle in the pop-up's client area and
the positions of its four links (-1 none).

Rules:
- hidden items have no window; the others are measured (a submenu item at
  least as high as the arrow and wider by its width, plus 2 before
  Windows 4);
- items stand below each other in a column (beside each other in a row);
  a line ends after the last item, after an item with a break, or before an
  item that would make it longer than the screen; lines start at the margin
  and the next line starts where the previous one ends across;
- every item window spans its line's width (row-major: height);
- within a line, the back and forward links are the neighbours, wrapping;
- across lines, an item's back link is the item at the same place in the
  previous line (its last item when shorter), and that item's forward link
  comes back to it unless that item opens a submenu;
- the first item's back link across is the first item of the last line,
  and the last line's first item's forward link across is the first item
  (unless it opens a submenu);
- the pop-up is the laid-out area plus the margin and the extra size; it
  moves up (left) to end one pixel inside the screen, never past 0.
Exits 1 and prints the differences when anything disagrees.
"""
import json
import sys


def measured(case, item):
    w, h = item["w"], item["h"]
    if item["sub"]:
        aw, ah = case["arrow"]
        h = max(h, ah)
        w += aw + (0 if case["windows4"] else 2)
    return w, h


def layout(case):
    rows = case["rows"]
    margin = case["margin"]
    sw, sh = case["screen"]
    limit = sw if rows else sh
    shown = [(i, it) for i, it in enumerate(case["items"]) if not it["hidden"]]
    lines, line, along = [], [], margin
    for i, it in shown:
        w, h = measured(case, it)
        length = w if rows else h
        if line and along + length > limit:
            lines.append(line)
            line, along = [], margin
        line.append((i, w, h, it["sub"]))
        along += length
        if it["brk"]:
            lines.append(line)
            line, along = [], margin
    if line:
        lines.append(line)

    rects, links = {}, {}
    start, extent = margin, margin
    back_in, fwd_in = ("left", "right") if rows else ("above", "below")
    back_x, fwd_x = ("above", "below") if rows else ("left", "right")
    for number, line in enumerate(lines):
        across = max((h if rows else w) for _, w, h, _ in line)
        at = margin
        for i, w, h, _ in line:
            length = w if rows else h
            rects[i] = [at, start, at + length, start + across] if rows else \
                [start, at, start + across, at + length]
            links[i] = {"above": -1, "below": -1, "left": -1, "right": -1}
            at += length
        extent = max(extent, at)
        n = len(line)
        for k, (i, _, _, _) in enumerate(line):
            links[i][back_in] = line[(k - 1) % n][0]
            links[i][fwd_in] = line[(k + 1) % n][0]
        if number > 0:
            previous = lines[number - 1]
            for k, (i, _, _, _) in enumerate(line):
                before = previous[min(k, len(previous) - 1)]
                links[i][back_x] = before[0]
                if not before[3] and k < len(previous):
                    links[before[0]][fwd_x] = i
        start += across
    if lines:
        first, last_first = lines[0][0], lines[-1][0]
        links[first[0]][back_x] = last_first[0]
        if not last_first[3]:
            links[last_first[0]][fwd_x] = first[0]

    along_size = extent + margin
    across_size = start + margin
    width, height = (along_size, across_size) if rows else (across_size, along_size)
    width += case["extra"]
    height += case["extra"]
    x, y = case["at"]
    if x + width > sw:
        x = sw - width - 1
    if y + height > sh:
        y = sh - height - 1
    x, y = max(x, 0), max(y, 0)
    return [x, y, x + width, y + height], rects, links


def main():
    cases = json.load(open(sys.argv[1]))
    failures = []
    for case in cases:
        popup, rects, links = layout(case)
        seen = case["observed"]
        if popup != seen["popup"]:
            failures.append(f'{case["name"]}: pop-up {seen["popup"]}, expected {popup}')
        got = {entry[0]: entry for entry in seen["items"]}
        if sorted(got) != sorted(rects):
            failures.append(f'{case["name"]}: item windows {sorted(got)}, expected {sorted(rects)}')
            continue
        for i in rects:
            entry = got[i]
            if entry[1:5] != rects[i]:
                failures.append(f'{case["name"]}: item {i} at {entry[1:5]}, expected {rects[i]}')
            observed_links = dict(zip(["above", "below", "left", "right"], entry[5:9]))
            if observed_links != links[i]:
                failures.append(f'{case["name"]}: item {i} links {observed_links}, expected {links[i]}')
    for f in failures:
        print(f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
