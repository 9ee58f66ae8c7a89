// Widening old 512-byte blocks into the current layout.
#include "cache/small_blocks.h"

#include <cstring>

#include "base/block_format.h"

namespace engine {
namespace {

// Copies an index block entry by entry: an entry with a value (kinds 00nnnnnn
// and 01nnnnnn) carries a 2-byte child number, which becomes 4 bytes; key-only,
// open and close entries are copied as they are. An entry that would run past
// the old area or the new one, or a value that is not a 2-byte child, ends the
// copy: what was copied is the block.
uint16_t WidenIndexEntries(const uint8_t* in, uint16_t used, uint8_t* out) {
    uint16_t i = 0, o = 0;
    while (i < used) {
        const uint8_t kind = in[i];
        const int n = kind & 0x3F;
        const int form = kind >> 6;
        if (form == 0 || form == 1) {
            // kind, [key], value length, 2-byte child
            const int key = form == 0 ? n : 0;
            const int oldSize = 1 + key + 1 + 2;
            if (i + oldSize > used || o + oldSize + 2 > kEntryAreaSize) break;
            if (in[i + 1 + key] != 2) break;  // not a child number
            std::memcpy(out + o, in + i, static_cast<size_t>(1 + key));
            o = static_cast<uint16_t>(o + 1 + key);
            out[o++] = 4;
            out[o++] = 0;
            out[o++] = 0;
            out[o++] = in[i + 1 + key + 1];
            out[o++] = in[i + 1 + key + 2];
            i = static_cast<uint16_t>(i + oldSize);
        } else {
            const int size = 1 + n;  // key-only and open entries: kind and key; close: kind
            if (i + size > used || o + size > kEntryAreaSize) break;
            std::memcpy(out + o, in + i, static_cast<size_t>(size));
            i = static_cast<uint16_t>(i + size);
            o = static_cast<uint16_t>(o + size);
        }
    }
    return o;
}

}  // namespace

void WidenSmallBlock(const uint8_t* old, BlockDesc* d) {
    const uint16_t level = Get16(old);
    d->prev = Get16(old + 2);
    d->next = Get16(old + 4);
    d->first = Get16(old + 6);
    const uint16_t used = Get16(old + 8);
    const uint8_t* area = old + kSmallHeaderSize;
    std::memset(d->entries, 0, kEntryAreaSize);
    if (used > kSmallEntryAreaSize || (level & 0x8000) || used < d->first) {
        d->level = 0;
        d->used = kSmallEntryAreaSize;
        std::memcpy(d->entries, area, kSmallEntryAreaSize);
    } else if (level == 0) {
        d->level = 0;
        d->used = used;
        std::memcpy(d->entries, area, used);
    } else {
        d->level = static_cast<int16_t>(level);
        d->used = WidenIndexEntries(area, used, d->entries);
    }
}

}  // namespace engine
