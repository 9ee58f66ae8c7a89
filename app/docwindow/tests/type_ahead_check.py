#!/usr/bin/env python3
"""Checks the value-list type-ahead against an independent model.

Input lines (texts as hex bytes of the Macintosh character set):
  double <ticks>                   the double-click time
  item <hex>                       the items in order (empty: a separator)
  key <hex character> <gap> <got>  a typed key, the ticks since the key
                                   before it, and the item (from 1) the
                                   program focused after it
The model: characters are compared after Unicode NFKD decomposition with
the combining marks dropped and case folded; the typed text starts anew
after a pause longer than the double-click time or when it holds 19
characters; a single character is looked for from the item after the
focused one, a longer text from the focused item, wrapping round; without
a match the focus stays. Exit status 0 when every key agrees."""
import sys
import unicodedata


def fold(text):
    decomposed = unicodedata.normalize("NFKD", text)
    return "".join(c for c in decomposed if not unicodedata.combining(c)).casefold()


def main():
    double = 0
    items = []
    typed = ""
    focused = 1
    failures = 0
    moves = 0
    for number, line in enumerate(sys.stdin, 1):
        parts = line.split()
        if not parts:
            continue
        if parts[0] == "double":
            double = int(parts[1])
        elif parts[0] == "item":
            items.append(bytes.fromhex(parts[1] if len(parts) > 1 else "").decode("mac_roman"))
        elif parts[0] == "key":
            char = bytes.fromhex(parts[1]).decode("mac_roman")
            gap, got = int(parts[2]), int(parts[3])
            if len(typed) >= 19 or gap > double:
                typed = ""
            typed += char
            want = fold(typed)
            before = focused
            start = focused if len(typed) == 1 else focused - 1
            for k in range(len(items)):
                i = (start + k) % len(items)
                if items[i] not in ("", "-") and fold(items[i][: len(typed)]) == want:
                    focused = i + 1
                    break
            moves += focused != before
            if got != focused:
                failures += 1
                print(f"line {number}: typed {typed!r}: program {got}, model {focused}")
                focused = got
    print(f"{failures} of the keys disagree; {moves} moved the focus")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
