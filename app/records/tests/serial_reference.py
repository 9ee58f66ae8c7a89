"""Serial numbers written from the rule: the increment is added to the last
run of decimal digits, read as a 32-bit number; the result is padded with
zeros to the run's width, the text around the run kept, at most 255
characters.

Reads lines "initial<TAB>increment<TAB>count" on standard input and prints,
per line, the count values separated by tabs."""
import sys


def advance(text, increment):
    end = len(text)
    while end > 0 and text[end - 1] not in "0123456789":
        end -= 1
    if end == 0:
        return text
    start = end
    while start > 0 and text[start - 1] in "0123456789":
        start -= 1
    run = int(text[start:end]) & 0xFFFFFFFF
    total = (run + increment) & 0xFFFFFFFF
    if total >= 1 << 31:
        total -= 1 << 32
    digits = str(total).rjust(end - start, "0")
    return (text[:start] + digits + text[end:])[:255]


for line in sys.stdin:
    initial, increment, count = line.rstrip("\n").split("\t")
    values, value = [], initial
    for _ in range(int(count)):
        values.append(value)
        value = advance(value, int(increment))
    print("\t".join(values))
