// Writing entries in the forms of entries.h by the writer rules of tree.h;
// and reading an index entry's child.
#include <cstring>

#include "tree/tree.h"

namespace engine::tree {

// Returns 0 for a sub-level open, a close or a value that isn't four bytes long, so callers take 0
// as "names no block".
uint32_t ChildOf(const uint8_t* area, const Entry& e) {
    if (e.state != kEntryPlain || e.valueLength != 4) return 0;
    return Get32(area + e.valueOffset - 1);
}

int ValuePartSize(int vlen) {
    if (vlen == 0) return 0;
    return vlen + (vlen >= 256 ? 2 : 1);
}

// Must agree with what EncodeValueEntry returns: a 2-byte key with a 300-byte value takes 1 + 1 +
// 2 + 302 = 306 bytes in both.
int ValueEntrySize(const uint8_t* key, int klen, int vlen) {
    if (vlen == 0) return 1 + klen;
    const int keyPart = (klen == 1 && key[0] < 64) ? 0 : klen;  // rides in the kind byte
    return (vlen >= 256 ? 1 : 0) + 1 + keyPart + ValuePartSize(vlen);
}

int EncodeValueEntry(uint8_t* out, const uint8_t* key, int klen, const uint8_t* value, int vlen) {
    int p = 0;
    if (vlen == 0) {
        // Without a value even a one-byte key below 64 is written out. A klen above 63 would spill
        // into the bits that tell the kinds apart.
        out[p++] = uint8_t(0x80 | klen);
        std::memcpy(out + p, key, size_t(klen));
        return p + klen;
    }
    if (vlen >= 256) out[p++] = kLongPrefix;
    if (klen == 1 && key[0] < 64) {
        out[p++] = uint8_t(0x40 | key[0]);
    } else {
        out[p++] = uint8_t(klen);
        std::memcpy(out + p, key, size_t(klen));
        p += klen;
    }
    if (vlen >= 256) {
        out[p++] = uint8_t(vlen >> 8);
        out[p++] = uint8_t(vlen);
    } else {
        out[p++] = uint8_t(vlen);
    }
    std::memcpy(out + p, value, size_t(vlen));
    return p + vlen;
}

int EncodeEmptyLevel(uint8_t* out, const uint8_t* key, int klen) {
    out[0] = uint8_t(0xC0 | klen);
    std::memcpy(out + 1, key, size_t(klen));
    // The close comes last, so callers step back one byte to put entries inside the new level.
    out[1 + klen] = kClose;
    return klen + 2;
}

}  // namespace engine::tree
