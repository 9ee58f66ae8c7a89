#!/usr/bin/env python3
"""Checks the text, number and date functions against Python's own.

Each input line (bytes, tab-separated) starts with its kind:
  text    function, arguments..., the program's result (Macintosh bytes)
  number  function, x, y (or empty), the program's result text
  day     day number, the program's "Y M D yday wday week isoweek"
  date    month, day, year, the program's day number
Texts are decoded with the mac_roman codec. Prints "ok" when every line
agrees, else the first disagreement (the others on standard error).
"""
import datetime
import decimal
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from formula_values_check import number_text  # noqa: E402

decimal.getcontext().prec = 60


def word_list(t):
    return [w for w in t.split(' ') if w]


def position(t, p, start, occ):
    t, p = t.upper(), p.upper()
    s = min(max(0, start - 1), len(t))
    if not t or not p or occ == 0 or (occ > 0 and s + len(p) > len(t)):
        return 0
    if occ > 0:
        at, k = s, 0
        while True:
            o = t.find(p, at)
            if o < 0:
                return 0
            k += 1
            if k == occ:
                return o + 1
            at = o + len(p)
    limit = min(s + len(p), len(t))
    found, at = [], 0
    while True:
        o = t.find(p, at, limit)
        if o < 0:
            break
        found.append(o + 1)
        at = o + len(p)
    return found[len(found) + occ] if -occ <= len(found) else 0


def left_words(t, n):
    w = word_list(t)
    if n < 1 or not w:
        return ''
    kept = w[:n]
    start = t.index(w[0])
    # The first n words with the blanks between them as they stand.
    end = start
    for word in kept:
        end = t.index(word, end) + len(word)
    return t[start:end]


def right_words(t, n):
    w = word_list(t)
    if n < 1 or not w:
        return ''
    end = len(t.rstrip(' '))
    start = end
    for word in reversed(w[-n:]):
        start = t.rindex(word, 0, start)
    return t[start:end]


def text_expected(f, a):
    if f == 'Left':
        return a[0][:max(0, int(a[1]))]
    if f == 'Right':
        n = min(max(0, int(a[1])), len(a[0]))
        return a[0][len(a[0]) - n:]
    if f == 'Middle':
        s = max(0, int(a[1]) - 1)
        return a[0][s:s + max(0, int(a[2]))]
    if f == 'Replace':
        t = a[0]
        s = min(max(0, int(a[1]) - 1), len(t))
        n = max(0, min(len(t) - s, int(a[2])))
        return t[:s] + a[3] + t[s + n:]
    if f == 'Trim':
        return a[0].strip(' ')
    if f == 'Position':
        return str(position(a[0], a[1], int(a[2]), int(a[3])))
    if f == 'PatternCount':
        return str(a[0].upper().count(a[1].upper()) if a[1] else 0)
    if f == 'Substitute':
        return a[0].replace(a[1], a[2]) if a[1] else a[0]
    if f == 'Upper':
        return a[0].upper()
    if f == 'Lower':
        return a[0].lower()
    if f == 'WordCount':
        return str(len(word_list(a[0])))
    if f == 'LeftWords':
        return left_words(a[0], int(a[1]))
    if f == 'RightWords':
        return right_words(a[0], int(a[1]))
    raise ValueError(f)


def check_text(fields):
    f, args, got = fields[0], fields[1:-1], fields[-1]
    want = text_expected(f, args)
    # Case mappings are compared only where Python's keeps the length.
    if f in ('Upper', 'Lower') and len(want) != len(args[0]):
        return None
    return None if got == want else f'{f}{tuple(args)}: got {got!r}, want {want!r}'


def rounded(x, p, mode):
    q = decimal.Decimal(1).scaleb(-p)
    return float(decimal.Decimal(x).quantize(q, rounding=mode))


NUMBER = {
    'Round': lambda x, y: rounded(x, int(y), decimal.ROUND_HALF_UP),
    'Truncate': lambda x, y: rounded(x, int(y), decimal.ROUND_DOWN),
    'Mod': lambda x, y: math.fmod(x, y),
    'Ln': lambda x, y: math.log(x),
    'Log': lambda x, y: math.log10(x),
    'Exp': lambda x, y: math.exp(x),
    'Sqrt': lambda x, y: math.sqrt(x),
    'Sin': lambda x, y: math.sin(x),
    'Cos': lambda x, y: math.cos(x),
    'Tan': lambda x, y: math.tan(x),
    'Atan': lambda x, y: math.atan(x),
}
EXACT = ('Round', 'Truncate')


def check_number(fields):
    f, xs, ys, got = fields
    x, y = float(xs), float(ys) if ys else 0.0
    if f == 'Mod':
        q = x / y
        if abs(q - round(q)) <= 1e-16 * max(1.0, abs(q)):
            return None  # the quotient counts as the integer it lies next to
    want = NUMBER[f](x, y)
    if f in EXACT:
        ok = got == number_text(want)
    else:
        # 14 digits; Mod's x - t * d is formed in extended precision, whose
        # last place (2^-63 of x) fmod, being exact, does not round in.
        tolerance = 1.5e-14 * max(1.0, abs(want)) + (abs(x) * 2**-62 if f == 'Mod' else 0)
        ok = got == number_text(want) or (
            got not in ('?', '') and abs(float(got) - want) <= tolerance)
    return None if ok else f'{f}({xs}; {ys}): got {got!r}, want {want!r}'


def check_day(fields):
    n, got = int(fields[0]), fields[1]
    d = datetime.date.fromordinal(n)
    january1 = datetime.date(d.year, 1, 1)
    week = int(d.strftime('%U')) + (0 if january1.isoweekday() == 7 else 1)
    want = ' '.join(map(str, [d.year, d.month, d.day, d.timetuple().tm_yday,
                              d.isoweekday() % 7 + 1, week, d.isocalendar()[1]]))
    return None if got == want else f'day {n} ({d}): got {got!r}, want {want!r}'


def check_date(fields):
    m, day, y, got = int(fields[0]), int(fields[1]), int(fields[2]), fields[3]
    first = datetime.date(y + (m - 1) // 12, (m - 1) % 12 + 1, 1)
    want = str(first.toordinal() + day - 1)
    return None if got == want else f'Date({m}; {day}; {y}): got {got!r}, want {want!r}'


CHECKS = {'text': check_text, 'number': check_number, 'day': check_day, 'date': check_date}


def main():
    failures, counts = [], {}
    for raw in sys.stdin.buffer:
        fields = raw.rstrip(b'\n').decode('mac_roman').split('\t')
        kind = fields[0]
        counts[kind] = counts.get(kind, 0) + 1
        failure = CHECKS[kind](fields[1:])
        if failure and len(failures) < 10:
            failures.append(failure)
    # The caller reads the first line only.
    print(failures[0] if failures else 'ok')
    print(counts, failures[1:], file=sys.stderr)


if __name__ == '__main__':
    main()
