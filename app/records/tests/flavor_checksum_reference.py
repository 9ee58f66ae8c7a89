# Flavour lists of random data and their checksums, computed independently:
# per line the items' data in hex (comma separated) and the checksum, the
# sum over the items of data length plus unsigned bytes, modulo 2^32.
import random

rng = random.Random(20261214)
for _ in range(40):
    items = [bytes(rng.randrange(256) for _ in range(rng.choice([0, 1, 7, 300, 5000])))
             for _ in range(rng.randrange(1, 13))]
    total = sum(len(d) + sum(d) for d in items) % (1 << 32)
    print(",".join(d.hex() or "-" for d in items), total)
