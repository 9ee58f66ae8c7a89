// The entry scanner of the whole-file rewrites. Every byte it reads lies
// within the block's used bytes, which never count past the 1010-byte entry
// area, whatever the block claims.
#include "rebuild/entry_scan.h"

#include "base/block_format.h"

namespace engine {

Result ScanEntry(EntryInfo* info, const uint8_t* area, uint16_t used) {
    const int end = used < kEntryAreaSize ? used : kEntryAreaSize;
    info->valueLength = 0;
    info->keyLength = 0;
    info->lengthWidth = 0;
    info->longForm = 0;
    int p = info->position;
    if (p < 0 || p >= end) return kDamagedBlock;
    if (area[p] == 0xFF) {
        info->longForm = 1;
        if (++p >= end) return kDamagedBlock;
    }
    const uint8_t kindByte = area[p];
    info->kind = kindByte & 0xC0;
    int valueLength = 0;
    if (info->kind == 0x00 || info->kind == 0x40) {
        if (info->kind == 0x00) {
            info->keyLength = kindByte & 0x3F;
            if (info->keyLength == 0 && info->emptyKeys < 0xFF) ++info->emptyKeys;
        }
        info->lengthWidth = info->longForm ? 2 : 1;
        const int at = p + info->keyLength + 1;
        if (at + info->lengthWidth > end) return kDamagedBlock;
        valueLength = info->longForm ? Get16(area + at) : area[at];
    } else {
        info->keyLength = kindByte & 0x3F;
    }
    if (info->emptyKeys >= 5) return kTooManyEmptyKeys;
    const int next = p + 1 + info->lengthWidth + info->keyLength + valueLength;
    if (next > end) return kDamagedBlock;
    info->valueLength = static_cast<int16_t>(valueLength);
    info->position = static_cast<int16_t>(next);
    return 0;
}

}  // namespace engine
