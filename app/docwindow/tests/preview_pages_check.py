"""Computes preview pages from part heights and checks the program's.

Input lines:
  case NAME PRINTABLE HEADER BODY FOOTER TRAILING RECORDS
  pages COUNT FIRST1 FIRST2 ...   (the program's count and each page's first
                                   record, 0 for a page without records)
A page holds the header, records while they fit above the footer (at least
one), and after the last record the trailing grand summary when it fits,
else on a page of its own. Exits 1 when a case disagrees.
"""
import sys


def pages(printable, header, body, footer, trailing, records):
    rows = max((printable - header - footer) // body, 1) if body > 0 else 1
    firsts = [1 + rows * n for n in range((records + rows - 1) // rows)]
    if records == 0:
        return []
    if trailing:
        last_rows = records - rows * (len(firsts) - 1)
        used = header + last_rows * body
        if used + trailing > printable - footer:
            firsts.append(0)
    return firsts


def main():
    bad = 0
    case = None
    for line in sys.stdin:
        words = line.split()
        if not words:
            continue
        if words[0] == "case":
            case = (words[1], [int(w) for w in words[2:]])
        elif words[0] == "pages" and case:
            got = [int(w) for w in words[2:]]
            want = pages(*case[1])
            if int(words[1]) != len(want) or got != want:
                bad += 1
                print(f"{case[0]}: want {len(want)} pages {want[:8]}..., got {words[1]} {got[:8]}...")
    sys.exit(1 if bad else 0)


main()
