#!/usr/bin/env python3
"""Checks summary deviations and date and time results against Python's
statistics and datetime modules.

Each input line (tab-separated) starts with its kind and a name for the
message, then the program's results, then the values summarized:
  dev   sample, population, numbers...
  day   average, minimum, maximum, dates...  (date texts M/D/Y)
  time  sample deviation in hours, average, times...  (time texts H:MM:SS)
A "?" result stands for none. Prints "ok" when every line agrees to 12
significant digits (dates and times exactly), else the first disagreement
(the others on standard error).
"""
import datetime
import math
import statistics
import sys


def same(ours, theirs):
    if theirs is None:
        return ours == '?'
    try:
        value = float(ours)
    except ValueError:
        return False
    return math.isclose(value, theirs, rel_tol=1e-12, abs_tol=1e-9)


def sample(values):
    return statistics.stdev(values) if len(values) > 1 else None


def date_text(ordinal):
    d = datetime.date.fromordinal(ordinal)
    return '%d/%d/%d' % (d.month, d.day, d.year)


def date_parts(text):
    # The program writes the years 1901 to 1999 with two digits.
    m, d, y = (int(p) for p in text.split('/'))
    return [m, d, y + 1900 if y < 100 else y]


def time_seconds(text):
    h, m, s = (int(p) for p in text.split(':'))
    return h * 3600 + m * 60 + s


def check(fields):
    kind, name = fields[0], fields[1]
    if kind == 'dev':
        values = [float(v) for v in fields[4:]]
        want = (sample(values), statistics.pstdev(values))
        return same(fields[2], want[0]) and same(fields[3], want[1]), want
    if kind == 'day':
        days = [datetime.date(y, m, d).toordinal()
                for m, d, y in (date_parts(v) for v in fields[5:])]
        # The mean day truncated, as the program shows an average date.
        want = (date_text(math.trunc(statistics.fmean(days))), date_text(min(days)),
                date_text(max(days)))
        ok = all(o.count('/') == 2 and date_parts(o) == date_parts(w)
                 for o, w in zip(fields[2:5], want))
        return ok, want
    if kind == 'time':
        seconds = [time_seconds(v) for v in fields[4:]]
        deviation = sample(seconds)
        want = (None if deviation is None else deviation / 3600,
                math.trunc(statistics.fmean(seconds)))
        ok = fields[3].count(':') == 2 and time_seconds(fields[3]) == want[1]
        return same(fields[2], want[0]) and ok, want
    return False, 'unknown kind ' + kind


def main():
    first = None
    for line in sys.stdin:
        fields = line.rstrip('\n').split('\t')
        ok, want = check(fields)
        if not ok:
            message = '%s %s: ours %s, Python %s' % (fields[0], fields[1], fields[2:5], want)
            print(message, file=sys.stderr)
            first = first or message
    print(first or 'ok')


if __name__ == '__main__':
    main()
