"""Computes preview pages from part heights and checks the program's.

Input lines:
  case NAME PRINTABLE HEADER BODY FOOTER TRAILING LEADSUB TRAILSUB RECORDS GROUPS
      (heights in points, 0 for a part the layout does not have; GROUPS the
      sizes of the break field's groups in sorted order, comma-separated,
      or "-" for a set not sorted by it)
  page TOKENS   (one line per page the program laid out, its bands top
                 down: h header, f footer, g trailing grand summary, bN the
                 body of record N, lN and tN the leading and trailing
                 sub-summaries printed with record N)
  end           (after a case's pages)

The records' bands run in order: before a record that starts a group its
leading sub-summary, its body, after a record that ends a group its
trailing sub-summary; after the last record the trailing grand summary. A
set not sorted by the break field prints no sub-summaries. A page holds
the header, then bands while they fit above the footer (its first band
whatever its height), and the footer at its foot. No records, no pages.
Exits 1 when a case disagrees.
"""
import sys


def stream(trailing, leadsub, trailsub, records, groups):
    starts, ends = set(), set()
    if groups:
        first = 1
        for size in groups:
            starts.add(first)
            ends.add(first + size - 1)
            first += size
    bands = []
    for r in range(1, records + 1):
        if leadsub and r in starts:
            bands.append(("l%d" % r, leadsub))
        bands.append(("b%d" % r, None))
        if trailsub and r in ends:
            bands.append(("t%d" % r, trailsub))
    if trailing and records:
        bands.append(("g", trailing))
    return bands


def pages(printable, header, body, footer, trailing, leadsub, trailsub, records, groups):
    bands = stream(trailing, leadsub, trailsub, records, groups)
    foot = printable - footer
    laid = []
    i = 0
    while i < len(bands):
        page = ["h"] if header else []
        y = header
        placed = False
        while i < len(bands):
            height = bands[i][1] or body
            if placed and y + height > foot:
                break
            page.append(bands[i][0])
            y += height
            placed = True
            i += 1
        if footer:
            page.append("f")
        laid.append(page)
    return laid


def main():
    bad = 0
    case = None
    got = []
    for line in sys.stdin:
        words = line.split()
        if not words:
            continue
        if words[0] == "case":
            numbers = [int(w) for w in words[2:10]]
            groups = None if words[10] == "-" else [int(g) for g in words[10].split(",")]
            case = (words[1], numbers + [groups])
            got = []
        elif words[0] == "page":
            got.append(words[1:])
        elif words[0] == "end" and case:
            want = pages(*case[1])
            if got != want:
                bad += 1
                first = next((n for n in range(min(len(got), len(want))) if got[n] != want[n]),
                             min(len(got), len(want)))
                print(f"{case[0]}: want {len(want)} pages, got {len(got)}; page {first + 1}:"
                      f" want {want[first] if first < len(want) else None},"
                      f" got {got[first] if first < len(got) else None}")
    sys.exit(1 if bad else 0)


main()
