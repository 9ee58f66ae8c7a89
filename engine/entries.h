// Decoding the entries of a block's entry area (internal to the engine).
//
// Kind byte, optionally preceded by 0xFF (a 2-byte value length instead of
// 1), with n = kind & 0x3F:
//   00nnnnnn  key of n bytes, value length, value
//   01nnnnnn  one-byte key whose value is n, value length, value
//   10nnnnnn  key of n bytes, no value
//   11nnnnnn  n > 0: opens the sub-level named by a key of n bytes;
//             n = 0 (0xC0): closes the innermost open level
#pragma once

#include <cstdint>
#include <cstring>

namespace engine {

enum : uint8_t { kEntryPlain = 1, kEntrySubLevel = 2, kEntryClose = 3 };

struct Entry {
    uint16_t offset;       // 1-based offset of the entry (of its 0xFF prefix when long)
    uint16_t nextOffset;   // just after it
    uint8_t state;         // kEntryPlain, kEntrySubLevel or kEntryClose
    bool longForm;         // the value length has 2 bytes
    uint8_t keyLength;     // 0 to 63
    uint8_t key[63];       // the key (for the one-byte key form: that byte)
    uint16_t valueOffset;  // 1-based offset of the value
    uint16_t valueLength;  // 0 for entries without a value
};

// Decodes the entry at offset within the first `used` bytes of the entry
// area. False when it does not lie whole within them (a damaged block);
// *out is then left as it was. Inline: the tree walks decode every entry
// they pass. Without kWithKey the key bytes are not copied (keyLength is 0):
// for walks that only step over entries.
template <bool kWithKey = true>
inline bool DecodeEntry(const uint8_t* area, uint16_t used, uint16_t offset, Entry* out) {
    if (offset < 1 || offset > used) return false;
    uint32_t at = offset - 1u;  // 0-based position of the next byte to read
    bool longForm = false;
    if (area[at] == 0xFF) {
        longForm = true;
        if (++at >= used) return false;
    }
    const uint8_t kind = area[at++];
    const uint8_t n = kind & 0x3F;
    uint32_t keyAt = at;  // the key bytes (none for the one-byte form)
    uint8_t keyLength = n;
    uint16_t valueOffset = 0, valueLength = 0;
    uint8_t state = kEntryPlain;
    if (kind < 0x80) {  // a key with a value: 00 form or one-byte 01 form
        if (kind < 0x40) {
            if (at + n > used) return false;
            at += n;
        } else {
            keyLength = 1;
        }
        const uint32_t lengthBytes = longForm ? 2 : 1;
        if (at + lengthBytes > used) return false;
        valueLength = longForm ? static_cast<uint16_t>(area[at] << 8 | area[at + 1]) : area[at];
        at += lengthBytes;
        if (at + valueLength > used) return false;
        valueOffset = static_cast<uint16_t>(at + 1);
        at += valueLength;
    } else {
        if (at + n > used) return false;
        at += n;
        if (kind >= 0xC0) state = n == 0 ? kEntryClose : kEntrySubLevel;
    }
    out->offset = offset;
    out->nextOffset = static_cast<uint16_t>(at + 1);
    out->state = state;
    out->longForm = longForm;
    if constexpr (kWithKey) {
        out->keyLength = keyLength;
        if (kind >= 0x40 && kind < 0x80)
            out->key[0] = n;
        else
            std::memcpy(out->key, area + keyAt, n);
    } else {
        out->keyLength = 0;
    }
    out->valueOffset = valueOffset;
    out->valueLength = valueLength;
    return true;
}

// Copies n bytes, mostly a key or a short value: up to 32 bytes as two
// overlapping moves of a fixed size (no call, no loop), more by memcpy.
[[gnu::always_inline]] inline void CopyShort(uint8_t* dst, const uint8_t* src, size_t n) {
    auto two = [&](auto word) {
        decltype(word) a, b;
        std::memcpy(&a, src, sizeof a);
        std::memcpy(&b, src + n - sizeof b, sizeof b);
        std::memcpy(dst, &a, sizeof a);
        std::memcpy(dst + n - sizeof b, &b, sizeof b);
    };
    struct Bytes16 {
        uint8_t b[16];
    };
    if (n < 4) {
        if (n == 0) return;
        dst[0] = src[0];
        dst[n / 2] = src[n / 2];
        dst[n - 1] = src[n - 1];
    } else if (n < 8) {
        two(uint32_t{});
    } else if (n < 16) {
        two(uint64_t{});
    } else if (n <= 32) {
        two(Bytes16{});
    } else {
        std::memcpy(dst, src, n);
    }
}

// Key order: bytes compared as unsigned values, a key that begins another
// sorts first.
int CompareKeys(const uint8_t* a, int na, const uint8_t* b, int nb);

}  // namespace engine
