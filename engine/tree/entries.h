// Decoding the entries of a block's entry area (internal to the engine).
// The writer rules: tree.h; the format as a whole: docs/FILE_FORMAT.md.
//
// Kind byte, optionally preceded by 0xFF (a 2-byte value length instead of
// 1), with n = kind & 0x3F:
//   00nnnnnn  key of n bytes, value length, value
//   01nnnnnn  one-byte key whose value is n, value length, value
//   10nnnnnn  key of n bytes, no value
//   11nnnnnn  n > 0: opens the sub-level named by a key of n bytes;
//             n = 0 (0xC0): closes the innermost open level
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "plat/assert.h"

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

// An entry read where it lies: what a walk looks at, the key left in the
// block (for the one-byte key form, in a table of those keys).
struct EntryView {
    uint32_t next;  // 0-based position just after the entry
    uint8_t state;
    bool longForm;
    uint8_t keyLength;
    const uint8_t* key;
    uint16_t valueLength;
    uint32_t valueAt;  // 0-based position of the value; uint32_t(-1) without one
};

// The keys of the one-byte form: the key is the kind's low bits.
inline constexpr uint8_t kOneByteKeys[64] = {
    0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21,
    22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43,
    44, 45, 46, 47, 48, 49, 50, 51, 52, 53, 54, 55, 56, 57, 58, 59, 60, 61, 62, 63};

// What a scan needs of an entry: its kind byte (after a 0xFF prefix), key,
// value length and end, read with the checks ViewEntry makes and nothing
// stored beyond them. False where ViewEntry fails; *g is then undefined.
struct EntryGlance {
    uint8_t kind;
    bool longForm;
    uint8_t keyLength;
    const uint8_t* key;
    uint16_t valueLength;  // 0 for entries without a value
    uint32_t next;         // 0-based position just after the entry
};
[[gnu::always_inline]] inline bool GlanceEntry(const uint8_t* area, uint32_t used, uint32_t at,
                                               EntryGlance* g) {
    if (at >= used) return false;
    uint8_t kind = area[at];
    const bool longForm = kind == 0xFF;
    if (longForm) {
        if (++at >= used) return false;
        kind = area[at];
    }
    ++at;
    const uint8_t n = kind & 0x3F;
    g->kind = kind;
    g->longForm = longForm;
    g->key = area + at;
    g->keyLength = n;
    g->valueLength = 0;
    if (kind >= 0x80) {  // no value: a key alone, an open or a close
        if (at + n > used) return false;
        g->next = at + n;
        return true;
    }
    if (kind < 0x40) {  // a key with a value
        if (at + n > used) return false;
        at += n;
    } else {  // the one-byte form: the key is the kind's low bits
        g->key = kOneByteKeys + n;
        g->keyLength = 1;
    }
    const uint32_t lengthBytes = longForm ? 2 : 1;
    if (at + lengthBytes > used) return false;
    const uint16_t vlen = longForm ? uint16_t(area[at] << 8 | area[at + 1]) : area[at];
    at += lengthBytes;
    if (at + vlen > used) return false;
    g->valueLength = vlen;
    g->next = at + vlen;
    return true;
}

// Reads the entry at 0-based position `at` within the first `used` bytes of
// the entry area. False when it does not lie whole within them (a damaged
// block); *v is then undefined.
[[gnu::always_inline]] inline bool ViewEntry(const uint8_t* area, uint32_t used, uint32_t at,
                                             EntryView* v) {
    EntryGlance g;
    if (!GlanceEntry(area, used, at, &g)) return false;
    v->next = g.next;
    v->longForm = g.longForm;
    v->keyLength = g.keyLength;
    v->key = g.key;
    v->valueLength = g.valueLength;
    v->valueAt = g.kind < 0x80 ? g.next - g.valueLength : uint32_t(-1);
    v->state = g.kind < 0xC0 ? kEntryPlain : g.kind == 0xC0 ? kEntryClose : kEntrySubLevel;
    return true;
}

// Copies n bytes, mostly a key or a short value: up to 32 bytes as two
// overlapping moves of a fixed size (no call, no loop), more by memcpy.
// CopyTwo<kWord> copies kWord to 2 * kWord bytes.
template <size_t kWord>
[[gnu::always_inline]] inline void CopyTwo(uint8_t* dst, const uint8_t* src, size_t n) {
    QX_ASSERT(kWord <= n && n <= 2 * kWord);
    uint8_t a[kWord], b[kWord];
    std::memcpy(a, src, kWord);
    std::memcpy(b, src + n - kWord, kWord);
    std::memcpy(dst, a, kWord);
    std::memcpy(dst + n - kWord, b, kWord);
}
[[gnu::always_inline]] inline void CopyShort(uint8_t* dst, const uint8_t* src, size_t n) {
    if (n < 4) {
        if (n == 0) return;
        dst[0] = src[0];
        dst[n / 2] = src[n / 2];
        dst[n - 1] = src[n - 1];
    } else if (n < 8) {
        CopyTwo<4>(dst, src, n);
    } else if (n < 16) {
        CopyTwo<8>(dst, src, n);
    } else if (n <= 32) {
        CopyTwo<16>(dst, src, n);
    } else {
        std::memcpy(dst, src, n);
    }
}

// The entry a view shows, at 1-based offset; without kWithKey the key bytes
// are not copied (keyLength is 0): for walks that only step over entries.
template <bool kWithKey = true>
[[gnu::always_inline]] inline void FillEntry(const EntryView& v, uint16_t offset, Entry* out) {
    QX_ASSERT(v.keyLength <= sizeof out->key && v.next < 0xFFFF);
    out->offset = offset;
    out->nextOffset = static_cast<uint16_t>(v.next + 1);
    out->state = v.state;
    out->longForm = v.longForm;
    if constexpr (kWithKey) {
        out->keyLength = v.keyLength;
        CopyShort(out->key, v.key, v.keyLength);
    } else {
        out->keyLength = 0;
    }
    out->valueOffset = static_cast<uint16_t>(v.valueAt + 1);
    out->valueLength = v.valueLength;
}

// Decodes the entry at offset within the first `used` bytes of the entry
// area. False when it does not lie whole within them (a damaged block);
// *out is then left as it was. Inline: the tree walks decode every entry
// they pass.
template <bool kWithKey = true>
inline bool DecodeEntry(const uint8_t* area, uint16_t used, uint16_t offset, Entry* out) {
    EntryView v;
    if (offset < 1 || !ViewEntry(area, used, offset - 1u, &v)) return false;
    FillEntry<kWithKey>(v, offset, out);
    return true;
}

// Key order: bytes compared as unsigned values, a key that begins another
// sorts first.
int CompareKeys(const uint8_t* a, int na, const uint8_t* b, int nb);

}  // namespace engine
