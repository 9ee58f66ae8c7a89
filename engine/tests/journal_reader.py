#!/usr/bin/env python3
"""What opening a database file does with the rollback journal beside it,
written from the journal's description in docs/FILE_FORMAT.md ("Other files
the engine writes", the rollback journal) and nothing else.

    journal_reader.py DATABASE JOURNAL OUT

writes to OUT the bytes the database file holds once the journal has been
played back, and prints one line: "ignored" (the header is not whole: the
file stays as it is) or "played N of M" (N records written back of the M
that the journal's length holds), followed by the numbers of the records
passed over.
"""
import struct
import sys

HEADER_SIZE = 32
BLOCK_SIZE = 1024
RECORD_HEAD = 12
RECORD_SIZE = RECORD_HEAD + BLOCK_SIZE
MAGIC = b"QXJOURNL"
HIGHEST_BLOCK = 0x1FFFFD
MASK = 0xFFFFFFFF


def checksum(data, seed):
    """a = seed + w, b = b + a over big-endian 32-bit words; a XOR b."""
    a, b = seed, 0
    for (word,) in struct.iter_unpack(">I", data[: len(data) // 4 * 4]):
        a = (a + word) & MASK
        b = (b + a) & MASK
    return a ^ b


def header(journal):
    """(salt, saved length), or None when the header is not whole."""
    if len(journal) < HEADER_SIZE or journal[:8] != MAGIC:
        return None
    version, salt, length, block_size, _, check = struct.unpack(">6I", journal[8:32])
    if version != 1 or block_size != BLOCK_SIZE or check != checksum(journal[:28], 0):
        return None
    return salt, length


def whole(record, salt, length):
    """Whether a record is one to write back: its salt, its checksum, and a
    block of a database file that starts within the saved length."""
    block, record_salt, check = struct.unpack(">3I", record[:RECORD_HEAD])
    if record_salt != salt:
        return False
    if check != checksum(record[RECORD_HEAD:], checksum(record[:8], 0)):
        return False
    return 1 <= block <= HIGHEST_BLOCK and (block + 1) * BLOCK_SIZE < length


def play_back(database, journal):
    """The database's bytes after play-back, and the report line."""
    found = header(journal)
    if found is None:
        return database, "ignored"
    salt, length = found
    out = bytearray(database)
    count = (len(journal) - HEADER_SIZE) // RECORD_SIZE
    passed = []
    for k in range(count):
        at = HEADER_SIZE + k * RECORD_SIZE
        record = journal[at : at + RECORD_SIZE]
        if not whole(record, salt, length):
            passed.append(k)
            continue
        block = struct.unpack(">I", record[:4])[0]
        offset = (block + 1) * BLOCK_SIZE
        if len(out) < offset:
            out.extend(bytes(offset - len(out)))
        out[offset : offset + BLOCK_SIZE] = record[RECORD_HEAD:]
    # Cut (or lengthened with zeros) to the saved length.
    del out[length:]
    out.extend(bytes(length - len(out)))
    line = "played %d of %d" % (count - len(passed), count)
    if passed:
        line += " passed " + " ".join(str(k) for k in passed)
    return bytes(out), line


def main():
    database_path, journal_path, out_path = sys.argv[1:4]
    with open(database_path, "rb") as f:
        database = f.read()
    with open(journal_path, "rb") as f:
        journal = f.read()
    result, line = play_back(database, journal)
    with open(out_path, "wb") as f:
        f.write(result)
    print(line)


if __name__ == "__main__":
    main()
