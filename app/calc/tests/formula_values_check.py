#!/usr/bin/env python3
"""Checks evaluated formulas against an evaluator written from the rules.

Each input line: evaluate-always (0/1), the formula as prefix tokens, the
stored texts of fields A, B (numbers), T (text) and D (date), and the text
the program delivered for a text result ("" for none), tab-separated.

Values are (payload, state, type, is_text): states 0 empty, 1 from record
data, 2 constants only, 3 invalid; types 1 text, 2 number, 3 date. Numbers
are Python floats (the same IEEE doubles); the 15-digit texts, the 1E-11
tolerance and equality of texts (str.casefold) follow the rules, not the
program.
"""
import datetime
import decimal
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from number_text_check import expected  # noqa: E402

ARITY = {'+': 2, '-': 2, '*': 2, '/': 2, 'neg': 1, '=': 2, '<>': 2, '<': 2, '>': 2,
         '<=': 2, '>=': 2, 'and': 2, 'or': 2, 'xor': 2, 'not': 1, '&': 2, 'if': 3}


def number_text(x):
    want = expected(x)
    if isinstance(want, str):
        return want
    text = format(want, 'f')
    if '.' in text:
        text = text.rstrip('0').rstrip('.')
    if text.startswith('0.'):
        text = text[1:]
    elif text.startswith('-0.'):
        text = '-' + text[2:]
    return text


def fifteen(x):
    """x rounded half up to 15 significant digits (a constant's value)."""
    if x != x or x == 0 or x in (float('inf'), float('-inf')):
        return x
    exact = decimal.Decimal(x)
    quantum = decimal.Decimal(1).scaleb(exact.adjusted() - 14)
    return float(exact.quantize(quantum, rounding=decimal.ROUND_HALF_UP))


def negligible(x):
    if x != x or x in (float('inf'), float('-inf')):
        return False
    return number_text(x) in ('0', '-0')


def combine(left, right, always):
    if always or 1 in (left, right):
        return 1
    if 0 in (left, right):
        return 0
    if 3 in (left, right):
        return 3
    return left


class Evaluator:
    def __init__(self, tokens, fields, always):
        self.tokens = tokens
        self.at = 0
        self.fields = fields
        self.always = always

    def field(self, name):
        text = self.fields[name]
        kind = {'A': 2, 'B': 2, 'T': 1, 'D': 3}[name]
        if text == '':
            return [0.0, 0, kind, False]
        if kind == 1:
            return [text, 1, 1, True]
        if kind == 3:
            m, d, y = map(int, text.split('/'))
            return [float(datetime.date(y, m, d).toordinal()), 1, 3, False]
        try:
            return [float(text), 1, 2, False]
        except ValueError:
            return [0.0, 3, 2, False]

    def to_number(self, v):
        if v[3]:
            try:
                v[:] = [float(v[0]), 1, 2, False]
            except ValueError:
                v[:] = [0.0, 0, 2, False]

    def to_text(self, v):
        if v[3]:
            return
        text = '' if v[1] in (0, 3) else number_text(v[0])
        v[:] = [text, 1 if text else 0, 1, True]

    def truth(self, v):
        self.to_number(v)
        return not negligible(v[0]) and v[0] != 0

    def compare(self, op, left, right):
        positive = {'=': '=', '<>': '=', '>': '>', '<=': '>', '>=': '>=', '<': '>='}[op]
        if not left[3] and not right[3]:
            l, r = left[0], right[0]
            if negligible(l - r):
                answer = positive != '>'
            else:
                answer = {'=': l == r, '>': l > r, '>=': l >= r}[positive]
        else:
            self.to_text(left)
            self.to_text(right)
            same = left[0].casefold() == right[0].casefold()
            greater = not same and left[0].casefold() > right[0].casefold()
            answer = {'=': same, '>': greater, '>=': same or greater}[positive]
            if positive == '=':
                left[1] = 1
        if op in ('<>', '<=', '<'):
            answer = not answer
        return [1.0 if answer else 0.0, combine(left[1], right[1], self.always), 2, False]

    def choose_from(self, items, chosen):
        if chosen is None:
            return [0.0, 0, 0, False]
        v = items[chosen]
        if v[1] == 2:
            v[1] = 1
        return v

    def node(self):
        token = self.tokens[self.at]
        self.at += 1
        if token.startswith('num:'):
            return [fifteen(float(token[4:])), 2, 2, False]
        if token.startswith('txt:'):
            return [token[4:], 2, 1, True]
        if token.startswith('fld:'):
            return self.field(token[4:])
        if token.startswith('case:') or token.startswith('choose:'):
            items = [self.node() for _ in range(int(token.split(':')[1]))]
            if token.startswith('choose'):
                self.to_number(items[0])
                k = int(items[0][0]) + 1 if items[0][0] >= 0 else -1
                return self.choose_from(items, k if 1 <= k < len(items) else None)
            chosen = None
            pairs = len(items) // 2
            for i in range(pairs):
                if self.truth(items[2 * i]):
                    chosen = 2 * i + 1
                    break
            if chosen is None and len(items) % 2 == 1:
                chosen = len(items) - 1
            return self.choose_from(items, chosen)
        args = [self.node() for _ in range(ARITY[token])]
        if token == 'if':
            test, one, two = args
            truth = self.truth(test)
            chosen, other = (one, two) if truth else (two, one)
            if test[1] == 1 and chosen[1] == 0:
                state = 0
            elif test[1] == 2 and chosen[1] == 2:
                state = other[1]
            else:
                state = combine(test[1], chosen[1], self.always)
            return [chosen[0], state, chosen[2], chosen[3]]
        if token in ('neg', 'not'):
            v = args[0]
            self.to_number(v)
            if token == 'neg':
                return [-v[0], v[1], v[2], False]
            return [0.0 if (v[0] != 0 and not negligible(v[0])) else 1.0, v[1], 2, False]
        left, right = args
        if token in ('=', '<>', '<', '>', '<=', '>='):
            return self.compare(token, left, right)
        if token == '&':
            self.to_text(left)
            self.to_text(right)
            return [left[0] + right[0], combine(left[1], right[1], self.always), 1, True]
        self.to_number(left)
        self.to_number(right)
        state = combine(left[1], right[1], self.always)
        if token in ('and', 'or', 'xor'):
            l = left[0] != 0 and not negligible(left[0])
            r = right[0] != 0 and not negligible(right[0])
            value = {'and': l and r, 'or': l or r, 'xor': l != r}[token]
            return [1.0 if value else 0.0, state, 2, False]
        l, r = left[0], right[0]
        if token == '/':
            value = float('nan') if r == 0 else l / r
        else:
            value = {'+': l + r, '-': l - r, '*': l * r}[token]
        return [value, state, left[2] if left[2] else 2, False]


def delivered(v):
    if v[1] not in (1, 2):
        return ''
    if v[3]:
        return v[0]
    if v[2] == 0:
        return ''  # no type (an empty choice): no text
    if v[2] == 3:
        if v[0] < 1:
            return None  # before the calendar Python knows: not checked
        day = datetime.date.fromordinal(int(v[0]))
        # Two-digit years from 1901 to 1999, else four digits.
        year = f'{day.year % 100:02d}' if 1900 < day.year < 2000 else f'{day.year:04d}'
        return f'{day.month}/{day.day}/{year}'
    return number_text(v[0])


def main():
    failures = []
    count = 0
    for line in sys.stdin:
        always, tree, a, b, t, d, got = line.rstrip('\n').split('\t')
        e = Evaluator(tree.split(' '), {'A': a, 'B': b, 'T': t, 'D': d}, always == '1')
        want = delivered(e.node())
        count += 1
        if want is not None and want != got and len(failures) < 8:
            failures.append(f'{tree} with A={a!r} B={b!r} T={t!r} D={d!r} always={always}: '
                            f'got {got!r}, want {want!r}')
    if failures:
        print(' | '.join(failures))
        print('\n'.join(failures), file=sys.stderr)
        return
    print('ok')
    print(f'checked {count} formulas', file=sys.stderr)


if __name__ == '__main__':
    main()
