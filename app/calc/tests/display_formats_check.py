#!/usr/bin/env python3
"""Checks values shown in display formats against Python's own arithmetic.

Input (the file named, else standard input): one case a line, tab-separated, first field its kind:
  names   abbreviation length, then 7 day names, 12 month names, 8 quarter
          names, 5 long-date codes and 5 long-date literals (the names
          record the dates were shown with)
  N       value text, options, places, negative form, currency, shown
  D       year, month, day, style, 4 element codes, 5 literals, day
          padding, month padding, separator, four-digit years (0/1), shown
  T       seconds, options, separator, AM, PM, 24-hour suffix, shown
Numbers: Decimal(text), times 100 for a percent, quantized half up to the
places (tens, hundreds for negative places), grouped with '{:,}'; no zero
before the point; the negative form and the symbol in the option's order.
Dates: datetime.date's fields and isoweekday, the quarter (month-1)//3+1,
the names record's names; English names also against strftime in the C
locale. Times: divmod of the seconds, 12-hour reduction, hidden units
folded into the next one shown.
"""
import datetime
import io
import decimal
import locale
import sys
from decimal import Decimal, ROUND_HALF_UP

decimal.getcontext().prec = 400
SEP = ','
POINT = '.'

THOUSANDS, SYMBOL, FIXED, PERCENT, NEG_FIRST, FRONT = 0x2, 0x4, 0x8, 0x10, 0x400, 0x800


def number(text, options, places, form, currency):
    value = Decimal(text)
    percent = options & SYMBOL and options & PERCENT
    if percent:
        value = value * 100
    if options & FIXED:
        rounded = value.quantize(Decimal(1).scaleb(-places), rounding=ROUND_HALF_UP)
        body = format(abs(rounded), 'f')
    else:
        rounded = value
        body = format(abs(value).normalize(), 'f')
    negative = rounded < 0
    whole, _, fraction = body.partition('.')
    # No zero before the point of a value below 1 (the locale asks none);
    # zero itself keeps its "0" unless the percent shift took it.
    if whole == '0' and fraction and abs(value) < 1 and (value != 0 or percent):
        whole = ''
    if options & THOUSANDS and whole:
        whole = '{:,}'.format(int(whole)).replace(',', SEP)
    shown = whole + (POINT + fraction if fraction else '')

    def neg(s):
        return {0: '-' + s, 1: s + '-', 2: '(' + s + ')', 3: '<' + s + '>', 4: s + ' CR'}.get(
            form, '-' + s)

    def sym(s):
        if percent:
            return s + '%'
        return currency + s if options & FRONT else s + currency

    if negative and options & NEG_FIRST:
        shown = neg(shown)
    if options & SYMBOL:
        shown = sym(shown)
    if negative and not options & NEG_FIRST:
        shown = neg(shown)
    return shown[:255]


def padded(n, padding):
    if n < 10 and padding == 1:
        return '0' + str(n)
    if n < 10 and padding == 2:
        return ' ' + str(n)
    return str(n)


def date_text(names, d, style, elements, literals, day_pad, month_pad, separator, four):
    abbr = names['abbr']
    weekday = d.isoweekday() % 7  # 0 Sunday
    quarter = (d.month - 1) // 3 + 1

    def element(code):
        return {
            1: lambda: padded(d.day, day_pad),
            2: lambda: names['days'][weekday][:abbr],
            3: lambda: names['days'][weekday],
            4: lambda: padded(d.month, month_pad),
            5: lambda: names['months'][d.month - 1][:abbr],
            6: lambda: names['months'][d.month - 1],
            7: lambda: '%02d' % (d.year % 100),
            8: lambda: str(d.year),
            9: lambda: names['quarters'][quarter - 1],
            10: lambda: names['quarters'][quarter + 3],
        }.get(code, lambda: '')()

    if style == 2:
        year = str(d.year) if four else '%02d' % (d.year % 100)
        return separator.join([padded(d.month, month_pad), padded(d.day, day_pad), year])
    if style == 1:
        return literals[0] + ''.join(element(c) + literals[i + 1] for i, c in enumerate(elements))
    out = names['literals'][0]
    for slot in range(1, 5):
        code = names['codes'][slot]
        if code == 3 and style in (3, 4):
            continue
        if code == 3 and style == 5:
            code = 2
        if code == 6 and style in (3, 5):
            code = 5
        out += element(code) + names['literals'][slot]
    return out


def time_text(seconds, options, separator, am, pm, suffix24):
    clock24 = options & 0x10
    if not clock24:
        seconds %= 86400
    negative = seconds < 0
    hours, rest = divmod(abs(seconds), 3600)
    minutes, secs = divmod(rest, 60)
    morning = hours < 12
    out = ''
    if options & 1:
        shown = hours
        if not clock24:
            shown = shown - 12 if not morning else shown
            shown = 12 if shown == 0 else shown
        out += str(shown)
        if options & 2:
            out += separator
    else:
        minutes += 60 * hours
    if options & 2:
        out += '%02d' % minutes if minutes < 10 else str(minutes)
        if options & 4:
            out += separator
    else:
        secs += 60 * minutes
    if options & 4:
        out += '%02d' % secs if secs < 10 else str(secs)
    if negative:
        out = '-' + out
    suffix = suffix24 if clock24 else (am if morning else pm)
    front = options & (0x20 if clock24 else 0x40)
    return suffix + out if front else out + suffix


def main(path):
    names = None
    failures = []
    counts = {'N': 0, 'D': 0, 'T': 0}
    with (open(path, encoding='latin-1') if path else
          io.TextIOWrapper(sys.stdin.buffer, encoding='latin-1')) as f:
        for line in f:
            p = line.rstrip('\n').split('\t')
            kind = p[0]
            if kind == 'names':
                names = {'abbr': int(p[1]), 'days': p[2:9], 'months': p[9:21],
                         'quarters': p[21:29], 'codes': [int(x) for x in p[29:34]],
                         'literals': p[34:39]}
                locale.setlocale(locale.LC_TIME, 'C')
                for i in range(7):
                    day = datetime.date(2006, 1, 1) + datetime.timedelta(days=i)  # a Sunday
                    if names['days'][i] != day.strftime('%A'):
                        failures.append('day name %d: %r' % (i, names['days'][i]))
                for m in range(12):
                    if names['months'][m] != datetime.date(2006, m + 1, 1).strftime('%B'):
                        failures.append('month name %d: %r' % (m, names['months'][m]))
                continue
            counts[kind] += 1
            if kind == 'N':
                want = number(p[1], int(p[2]), int(p[3]), int(p[4]), p[5])
                got = p[6]
            elif kind == 'D':
                d = datetime.date(int(p[1]), int(p[2]), int(p[3]))
                want = date_text(names, d, int(p[4]), [int(x) for x in p[5:9]], p[9:14],
                                 int(p[14]), int(p[15]), p[16], int(p[17]))
                got = p[18]
            else:
                want = time_text(int(p[1]), int(p[2]), p[3], p[4], p[5], p[6])
                got = p[7]
            if want != got:
                failures.append('%s: want %r got %r' % (line.strip(), want, got))
    for fault in failures[:20]:
        print(fault)
    if failures:
        print('%d differ' % len(failures))
        return 1
    print('checked %d numbers, %d dates, %d times' % (counts['N'], counts['D'], counts['T']))
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1] if len(sys.argv) > 1 else None))
