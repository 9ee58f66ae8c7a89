"""The text formatting commands written out from their description apart
from the program. Each input line names one check; the output line holds
what the commands must leave in the current text attributes.

  style ITEM MIXED SELECTED STEP -> a digest over the combinations of the
      13 style bits as the current style, every STEP-th in rising order of
      its 13-bit index (bit k of the index stands for STYLE_BITS[k]): for
      each, the style field and the kind the Style item leaves; digest =
      (digest * 1000003 + style * 32 + kind) mod 2**64.
  size ITEM SIZE             -> size custom   (a keyboard size step)
  align ITEM FLAGS           -> flags justification kind
  spacing ITEM FLAGS         -> flags kind    (kind 0: nothing applied)

The situation: Layout mode, no text edited; SELECTED 1: objects are
selected; MIXED 1: the selection mixes styles. The standard sizes are those
of the Size menu.
"""
import sys

STYLE_BITS = [0x0001, 0x0002, 0x0004, 0x0008, 0x0010, 0x0020, 0x0040, 0x0080,
              0x0100, 0x0200, 0x0400, 0x2000, 0x4000]
# (Title case is both case bits: the 14 styles of the table are 13 bits.)
CURRENT = [sum(bit for k, bit in enumerate(STYLE_BITS) if index >> k & 1)
           for index in range(1 << len(STYLE_BITS))]
ADD, REMOVE = 15, 16
ITEMS = {  # item: (bits, excluded)
    2: (0x0100, 0), 3: (0x0200, 0), 4: (0x0400, 0x00C0), 5: (0x0040, 0x0480),
    6: (0x0080, 0x0440), 7: (0x2000, 0x4000), 8: (0x4000, 0x2000), 9: (0x0001, 0),
    10: (0x0002, 0), 12: (0x0010, 0x0020), 13: (0x0020, 0x0010), 14: (0x0030, 0),
    16: (0x0004, 0x0008), 17: (0x0008, 0x0004),
}
SIZES = [6, 8, 9, 10, 12, 14, 18, 24, 36, 48, 72]
CUSTOM = 0x0040


def style(item, current, mixed, selected):
    if item == 1:
        return 0, ADD
    if item not in ITEMS:
        return current, 0
    bits, excluded = ITEMS[item]
    title = current & 0x30 == 0x30
    kind = ADD
    if not mixed and current & bits == bits and not (item in (12, 13) and title):
        kind = REMOVE
    if selected:
        field = bits
    elif kind == ADD:
        field = current | bits
    else:
        field = current & ~bits
    return field & ~excluded, kind


def digest(item, mixed, selected, step):
    d = 0
    mask = (1 << 64) - 1
    for current in CURRENT[::step]:
        field, kind = style(item, current, mixed, selected)
        d = (d * 1000003 + field * 32 + kind) & mask
    return d


def step(item, size):
    if item == 11:
        size = min(size + 1, 500)
    elif item == 12:
        size = max(size - 1, 1)
    elif item == 13:
        size = next((s for s in SIZES if s > size), size)
    elif item == 14:
        size = next((s for s in reversed(SIZES) if s < size), size)
    return size, int(size not in SIZES)


def align(item, flags):
    if item > 8:
        item -= 8
    if item >= 6:
        flags = flags & ~0x0180 | {6: 0, 7: 0x0080, 8: 0x0100}[item]
        kind = 18
    else:
        flags = flags & ~0x0007 | {1: 1, 2: 2, 3: 4, 4: 0, 5: 0}[item]
        kind = 17
    just = 0 if flags & 1 else 1 if flags & 2 else -1 if flags & 4 else 2
    return flags, just, kind


def spacing(item, flags, just):
    flags &= ~0x0018
    kind = 0
    if item == 1:
        flags |= 0x0008
        kind = 19
    elif item == 2:
        flags |= 0x0010
        kind = 19
    # The default paragraph: left, single-spaced, top, with the default
    # paragraph style (no margins, spaces or tabs).
    default = just == 0 and flags & 0x0008 and not flags & 0x0180
    flags = flags & ~0x0020 if default else flags | 0x0020
    return flags, kind


def main():
    for line in sys.stdin:
        words = line.split()
        if not words:
            continue
        what, a, b = words[0], int(words[1]), int(words[2])
        if what == "style":
            print(digest(a, b, int(words[3]), int(words[4])))
        elif what == "size":
            print("%d\t%d" % step(a, b))
        elif what == "align":
            print("%d\t%d\t%d" % align(a, b))
        elif what == "spacing":
            # The justification the flags' horizontal bits give.
            just = 0 if b & 1 else 1 if b & 2 else -1 if b & 4 else 2
            print("%d\t%d" % spacing(a, b, just))


main()
