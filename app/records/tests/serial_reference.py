"""Serial numbers written from the rule, with Python's integers: the
increment is added to the last run of decimal digits at any length; the
result is padded with zeros to the run's width, the text around the run
kept, at most 255 characters. A run that begins the text, or follows a
minus sign that begins it, is signed; a run after other text stops at zero.

Reads lines "initial<TAB>increment<TAB>count" on standard input and prints,
per line, the count values separated by tabs."""
import re
import sys


def advance(text, increment):
    runs = list(re.finditer(r"[0-9]+", text))
    if not runs:
        return text
    run = runs[-1]
    start, end = run.start(), run.end()
    signed = start == 0 or (start == 1 and text[0] == "-")
    value = int(run.group())
    if start == 1 and text[0] == "-":
        value = -value
        start = 0
    total = value + increment
    if total < 0 and not signed:
        total = 0
    digits = str(abs(total)).rjust(len(run.group()), "0")
    if total < 0:
        digits = "-" + digits
    return (text[:start] + digits + text[end:])[:255]


for line in sys.stdin:
    initial, increment, count = line.rstrip("\n").split("\t")
    values, value = [], initial
    for _ in range(int(count)):
        values.append(value)
        value = advance(value, int(increment))
    print("\t".join(values))
