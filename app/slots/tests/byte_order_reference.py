#!/usr/bin/env python3
"""Reference swaps of the stored record kinds, written from the record
layouts (big-endian in the file, little-endian in memory) with struct.

Each case fills a record with the pattern byte i = (i * 37 + 11) % 256, sets
the bytes the case names (a kind byte, a count), swaps it from file order to
memory order and prints: name, then the record's bytes in hex."""
import struct


def w(b, at):  # a 16-bit integer
    struct.pack_into('<H', b, at, struct.unpack_from('>H', b, at)[0])


def l(b, at):  # a 32-bit integer
    struct.pack_into('<I', b, at, struct.unpack_from('>I', b, at)[0])


def rect(b, at):  # stored top, left, bottom, right -> left, top, right, bottom
    top, left, bottom, right = struct.unpack_from('>4h', b, at)
    struct.pack_into('<4h', b, at, left, top, right, bottom)


def words(*offsets):
    return lambda b: [w(b, o) for o in offsets]


def para_style(b, at):
    for o in range(2, 26, 4):
        l(b, at + o)
    w(b, at + 26)
    w(b, at + 28)
    tabs = struct.unpack_from('<h', b, at + 30)[0]  # kept in memory order
    for t in range(min(tabs, 20)):
        base = at + 32 + 12 * t
        for o in (0, 2, 4, 6):
            w(b, base + o)
        l(b, base + 8)


def attr_header(b, at=0):
    for o in (0, 2, 4, 8, 14, 16):
        w(b, at + o)


def attr_line(b, at):
    for o in (0, 10, 12, 18):
        w(b, at + o)


def attr_fill(b, at):
    w(b, at + 4)


def attr_text(b, at):
    w(b, at + 0)
    w(b, at + 6)


def object_entry(b):
    rect(b, 0)
    rect(b, 8)
    for o in (18, 20, 22):
        w(b, o)
    kind = b[16]
    if kind in (0, 11):
        w(b, 30)
        w(b, 32)
    elif kind in (1, 2):
        w(b, 30)
    elif kind in (8, 9):
        l(b, 40)
        w(b, 44)
        w(b, 46)


def object_attributes(kind):
    def swap(b):
        attr_header(b)
        if kind != 18:
            attr_line(b, 18)
            attr_fill(b, 54)
            attr_text(b, 104)
    return swap


def object_attributes_ext(b):
    object_attributes(0)(b)
    w(b, 138)


def text_object_attributes(b):
    attr_header(b)
    para_style(b, 18)
    attr_line(b, 290)
    attr_fill(b, 326)
    attr_text(b, 376)
    for o in (410, 436, 438, 446, 450):
        w(b, o)


def counted_record(b):  # from the file: the count is read after its swap
    for o in (2, 6, 10):
        l(b, o)
    w(b, 14)
    w(b, 16)
    n = struct.unpack_from('<H', b, 16)[0]
    for e in range(n):
        l(b, 18 + 8 * e + 4)


def entry_list(b):  # from the file
    w(b, 0)
    n = struct.unpack_from('<H', b, 0)[0]
    for e in range(n):
        base = 2 + 20 * e
        l(b, base)
        for o in (4, 6, 8, 10, 12):
            w(b, base + o)


def rects_record(b):
    rect(b, 4)
    rect(b, 12)
    l(b, 20)
    w(b, 26)
    l(b, 28)


def setup_head(b):
    rect(b, 0)
    w(b, 8)
    w(b, 10)


def long_words_record(b):
    l(b, 0)
    for o in (12, 14, 16, 18):
        w(b, o)


def document_state(b):
    for i in range(59):
        l(b, 4 * i)


def long_two_words(b):
    l(b, 0)
    w(b, 4)
    w(b, 6)


def widen_word_at_2(b):
    w(b, 0)
    value = struct.unpack_from('>h', b, 2)[0]
    struct.pack_into('<i', b, 2, value)


# name, size, bytes set before the swap {offset: byte}, swap
CASES = [(f'ObjectEntry/{k}', 50, {16: k}, object_entry) for k in (0, 1, 2, 5, 8, 9, 11)] + [
    ('WordsRect', 16, {}, lambda b: (words(2, 4, 6)(b), rect(b, 8))),
    ('AttrHeader', 18, {}, attr_header),
    ('AttrLine', 20, {}, lambda b: attr_line(b, 0)),
    ('AttrFill', 6, {}, lambda b: attr_fill(b, 0)),
    ('AttrText', 8, {}, lambda b: attr_text(b, 0)),
    ('ObjectAttributes/1', 112, {}, object_attributes(1)),
    ('ObjectAttributes/18', 112, {}, object_attributes(18)),
    ('ObjectAttributesExt', 140, {}, object_attributes_ext),
    ('TextObjectAttributes', 460, {48: 3, 49: 0}, text_object_attributes),
    ('WordPair', 6, {}, words(2, 4)),
    ('FourWords', 32, {}, words(2, 4, 6, 8)),
    ('LongAt2', 6, {}, lambda b: l(b, 2)),
    ('FileRefFlags', 558, {}, lambda b: l(b, 2)),
    ('KeyNumber', 4, {}, words(2)),
    ('WordAt2', 4, {}, words(2)),
    ('WordValue', 4, {}, words(2)),
    ('Record18Word', 18, {}, words(2)),
    ('AccessRecord', 68, {}, words(2)),
    ('LongAt0', 4, {}, lambda b: l(b, 0)),
    ('WordAt0', 2, {}, words(0)),
    ('FirstWord', 2, {}, words(0)),
    ('RectsRecord', 36, {}, rects_record),
    ('ThreeWords', 12, {}, words(6, 8, 10)),
    ('SetupHead', 1570, {}, setup_head),
    ('LongWordsRecord', 24, {}, long_words_record),
    ('CountedRecord', 124, {16: 0, 17: 5}, counted_record),
    ('EntryList', 48, {0: 0, 1: 2}, entry_list),
    ('TripleKey', 8, {}, words(2, 4, 6)),
    ('DocumentState', 236, {}, document_state),
    ('LongTwoWords', 8, {}, long_two_words),
    ('WidenWordAt2', 6, {}, widen_word_at_2),
]

for name, size, setup, swap in CASES:
    record = bytearray((i * 37 + 11) % 256 for i in range(size))
    for at, byte in setup.items():
        record[at] = byte
    swap(record)
    print(name, record.hex())
