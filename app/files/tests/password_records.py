"""Password records of database files, written apart from the program.

The scrambled form: L = n + 36, random filler, the bits big-endian at 2, n
at 4, the typed text scrambled with the file key at 5, the salt byte at 36
and the upper-cased text scrambled with the key file key + 2 L + salt at
37. The scrambler keeps a running byte that starts at 0x5A and XORs each
character with it and with the key shifted right by the character's
position (from 1) mod 32.

The hashed form: 76, form 1, the bits, time and memory cost big-endian,
lanes 1, a 16-byte salt and the 32-byte Argon2id (version 19) of the file
key (4 bytes big-endian) and the upper-cased text.

Commands (lines on standard input, fields split at tabs, bytes in hex):
  scrambled  key bits text [salt]  -> the record
  match      key record text       -> 1 when the scrambled record matches
  check      record...             -> the check record of a level
  verify     key record text       -> 1 when the hashed record verifies
"""
import os
import random
import sys

try:
    import argon2.low_level as argon2
except ImportError:  # the system's Python has the reference library
    if sys.executable != "/usr/bin/python3" and os.path.exists("/usr/bin/python3"):
        os.execv("/usr/bin/python3", ["/usr/bin/python3"] + sys.argv)
    argon2 = None

SCRAMBLE_START = 0x5A
CHECK_START = 0x2E5A3C71


def upper(text):
    out = bytearray()
    for b in text:
        c = bytes([b]).decode("mac_roman")
        u = c.upper()
        try:
            e = u.encode("mac_roman") if len(u) == 1 else bytes([b])
        except UnicodeEncodeError:
            e = bytes([b])
        out += e
    return bytes(out)


def scramble(text, key):
    running, out = SCRAMBLE_START, bytearray()
    for i, ch in enumerate(text, 1):
        running ^= ch ^ ((key >> (i % 32)) & 0xFF)
        out.append(running)
    return bytes(out)


def scrambled_record(key, bits, text, salt=None):
    n = min(len(text), 31)
    text = text[:n]
    length = n + 36
    v = bytearray(random.randrange(256) for _ in range(length + 1))
    v[0] = length
    v[2:4] = bits.to_bytes(2, "big")
    v[4] = n
    v[5:5 + n] = scramble(text, key)
    if salt is not None:
        v[36] = salt
    v[37:37 + n] = scramble(upper(text), (key + 2 * length + v[36]) & 0xFFFFFFFF)
    return bytes(v)


def scrambled_match(key, record, text):
    length, n = record[0], record[4]
    if len(text) != n:
        return False
    up = upper(text)
    stored = record[37:37 + n]
    return scramble(up, (key + 2 * length + record[36]) & 0xFFFFFFFF) == stored or \
        scramble(up, key) == stored


def check(records):
    value = CHECK_START
    for r in records:
        v = bytearray(r) + bytes(4)
        length = v[0]
        if length != v[36] + 36:
            value = (value + 1) & 0xFFFFFFFF
        for i in range((length + 4) // 4):
            value ^= int.from_bytes(v[4 * i:4 * i + 4], "big")
    return bytes([0]) + value.to_bytes(4, "big")


def verify(key, record, text):
    if record[0] != 76 or record[1] != 1 or record[12] != 1:
        return False
    t = int.from_bytes(record[4:8], "big")
    m = int.from_bytes(record[8:12], "big")
    digest = argon2.hash_secret_raw(key.to_bytes(4, "big") + upper(text[:31]), bytes(record[13:29]),
                                    time_cost=t, memory_cost=m, parallelism=1, hash_len=32,
                                    type=argon2.Type.ID, version=19)
    return digest == bytes(record[29:61])


def main():
    for line in sys.stdin:
        f = line.rstrip("\n").split("\t")
        cmd = f[0]
        if cmd == "scrambled":
            salt = int(f[4], 16) if len(f) > 4 else None
            print(scrambled_record(int(f[1], 16), int(f[2], 16), bytes.fromhex(f[3]), salt).hex())
        elif cmd == "match":
            print(int(scrambled_match(int(f[1], 16), bytes.fromhex(f[2]), bytes.fromhex(f[3]))))
        elif cmd == "check":
            print(check([bytes.fromhex(x) for x in f[1:] if x]).hex())
        elif cmd == "verify":
            if argon2 is None:
                print("no argon2")
            else:
                print(int(verify(int(f[1], 16), bytes.fromhex(f[2]), bytes.fromhex(f[3]))))
        sys.stdout.flush()


if __name__ == "__main__":
    main()
