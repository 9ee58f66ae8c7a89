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
// area. False when it does not lie whole within them (a damaged block).
bool DecodeEntry(const uint8_t* area, uint16_t used, uint16_t offset, Entry* out);

// Key order: bytes compared as unsigned values, a key that begins another
// sorts first.
int CompareKeys(const uint8_t* a, int na, const uint8_t* b, int nb);

}  // namespace engine
