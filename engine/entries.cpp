// Entry decoding with every length checked against the block's used bytes.
#include "entries.h"

#include <cstring>

namespace engine {

// Turns the packed bytes of one entry into an Entry, and orders two keys. A cursor moves from the
// kind byte over key, length and value, testing each against used first; the result is built in a
// local and copied out last. Passing nextOffset back in as offset walks a block, ending at used +
// 1, which the first test rejects.
bool DecodeEntry(const uint8_t* area, uint16_t used, uint16_t offset, Entry* out) {
    if (offset < 1 || offset > used) return false;
    uint32_t at = offset - 1u;  // 0-based position of the next byte to read
    Entry e{};
    e.offset = offset;
    if (area[at] == 0xFF) {
        e.longForm = true;
        if (++at >= used) return false;
    }
    const uint8_t kind = area[at++];
    const uint8_t n = kind & 0x3F;
    auto takeKey = [&]() {
        if (at + n > used) return false;
        std::memcpy(e.key, area + at, n);
        e.keyLength = n;
        at += n;
        return true;
    };
    switch (kind >> 6) {
        case 0:
        case 1: {
            if ((kind >> 6) == 0) {
                if (!takeKey()) return false;
            } else {
                // The low six bits are the key itself: kind 0x48 gives key 8.
                e.key[0] = n;
                e.keyLength = 1;
            }
            const uint32_t lengthBytes = e.longForm ? 2 : 1;
            if (at + lengthBytes > used) return false;
            // High byte first: 01 2C gives 300.
            e.valueLength =
                e.longForm ? static_cast<uint16_t>(area[at] << 8 | area[at + 1]) : area[at];
            at += lengthBytes;
            if (at + e.valueLength > used) return false;
            // Back to 1-based: for 48 07 at offset 1, at is 2 here, so valueOffset is 3 and
            // nextOffset 10.
            e.valueOffset = static_cast<uint16_t>(at + 1);
            at += e.valueLength;
            e.state = kEntryPlain;
            break;
        }
        case 2:
            if (!takeKey()) return false;
            e.state = kEntryPlain;
            break;
        default:
            if (!takeKey()) return false;
            e.state = n == 0 ? kEntryClose : kEntrySubLevel;
            break;
    }
    e.nextOffset = static_cast<uint16_t>(at + 1);
    *out = e;
    return true;
}

int CompareKeys(const uint8_t* a, int na, const uint8_t* b, int nb) {
    const int n = na < nb ? na : nb;
    if (n > 0) {
        if (const int d = std::memcmp(a, b, static_cast<size_t>(n))) return d < 0 ? -1 : 1;
    }
    // Reached when the shared bytes are equal or one key is empty.
    return (na > nb) - (na < nb);
}

}  // namespace engine
