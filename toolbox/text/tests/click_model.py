#!/usr/bin/env python3
"""A model of what clicks select in the styled-text editor, written from
its rules and not from the code.

Input (a file named on the command line):
  text HEX                      the text (Macintosh bytes)
  lines S0 S1 ...               each line's start offset
  word O FS FE BS BE            the word finder's answer at offset O:
                                forward (FS FE) and backward with blanks
                                skipped (BS BE)
  click OFF LINE END COUNT EXT  a click: its hit (offset, line, whether it
        S E BACK  S2 E2 BACK2   lay at the line's end), the click count,
                                shift, the selection before (start, end,
                                start moving) and the editor's after
The model computes each click's selection; "ok N" when all agree, else the
first difference and exit status 1.
"""
import sys

CR = 13


def unit(text, lines, words, off, line, at_end, count):
    """The range a count selects around a hit."""
    n = len(text)
    if count == 1:
        return off, off
    if count == 2:
        # The word holding the character after the offset, or at a line's
        # end the one before it (the line's last word).
        fs, fe, bs, be = words[off]
        return (bs, be) if at_end and off > 0 else (fs, fe)
    if count == 3:
        start = lines[line]
        end = lines[line + 1] if line + 1 < len(lines) else n
        return start, max(start, end)
    if count == 4:
        start = text.rfind(bytes([CR]), 0, off) + 1
        ret = text.find(bytes([CR]), off)
        return start, (ret + 1 if ret >= 0 else n)
    return 0, n


def click(text, lines, words, hit, count, extend, before):
    off, line, at_end = hit
    start, end, back = before
    if count > 5:
        return before
    us, ue = unit(text, lines, words, off, line, at_end, count)
    if not extend or count == 5:
        return us, ue, False
    if count <= 2:
        # The end opposite the moving one stays; the moving end goes to
        # the unit's boundary on its side.
        if back:
            if off > end:
                return end, ue, False
            return us, end, us != end
        if off < start:
            return us, start, us != start
        return start, ue, False
    return min(start, us), max(end, ue), False


def main():
    text = b""
    lines = []
    words = {}
    checked = 0
    with open(sys.argv[1]) as f:
        for raw in f:
            part = raw.split()
            if not part:
                continue
            if part[0] == "text":
                text = bytes.fromhex(part[1]) if len(part) > 1 else b""
            elif part[0] == "lines":
                lines = [int(x) for x in part[1:]]
            elif part[0] == "word":
                o, fs, fe, bs, be = map(int, part[1:])
                words[o] = (fs, fe, bs, be)
            elif part[0] == "click":
                v = [int(x) for x in part[1:]]
                hit = (v[0], v[1], bool(v[2]))
                count, extend = v[3], bool(v[4])
                before = (v[5], v[6], bool(v[7]))
                got = (v[8], v[9], bool(v[10]))
                want = click(text, lines, words, hit, count, extend, before)
                if want != got:
                    print(f"hit {hit} count {count} shift {extend} from {before}: "
                          f"model {want}, editor {got}")
                    return 1
                checked += 1
    print(f"ok {checked}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
