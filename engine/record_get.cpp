// LocalGet in its reading form: the level's entries are walked in order
// along the leaf chain from the first leaf, matching the path's segments
// level by level. (The search that descends the index replaces the walk.)
#include <cstring>

#include "block_format.h"
#include "cache.h"
#include "engine/records.h"
#include "entries.h"
#include "handle_table.h"

namespace engine {
namespace {

constexpr int kMaxIndexDepth = 32;

// The first leaf of the file: down from block 1 through each level's first
// entry. 0 when the index does not lead to a leaf.
uint32_t FirstLeaf(FileRecord* file) {
    uint32_t n = 1;
    int16_t level = GetBlock(file, 1)->level;
    for (int depth = 0; level > 0 && depth < kMaxIndexDepth; ++depth) {
        const BlockDesc* d = GetBlock(file, n);
        Entry e;
        if (d->level != level || !DecodeEntry(d->entries, d->used, d->first, &e) ||
            e.state != kEntryPlain || e.valueLength != 4)
            return 0;
        n = Get32(d->entries + e.valueOffset - 1);
        --level;
        if (n < 2 || GetBlock(file, n)->level != level) return 0;
    }
    return level == 0 ? n : 0;
}

// Walks the entries of the top level in order. For each entry, visit(block,
// entry, depth) answers true to stop. Each block is read from its first own
// entry; the walk ends at the end of the chain, at a damaged entry or after
// as many blocks as the file has.
template <class Visit>
void WalkLeaves(FileRecord* file, Visit visit) {
    uint32_t n = FirstLeaf(file);
    uint32_t budget = GetBlock(file, 1)->next;
    int depth = 0;
    while (n != 0 && budget-- > 0) {
        const BlockDesc* d = GetBlock(file, n);
        if (d->level != 0) return;
        const uint32_t next = d->next;
        const uint16_t used = d->used <= kEntryAreaSize ? d->used : kEntryAreaSize;
        for (uint16_t at = d->first; at <= used;) {
            Entry e;
            if (!DecodeEntry(GetBlock(file, n)->entries, used, at, &e)) return;
            if (visit(n, e, depth)) return;
            if (e.state == kEntrySubLevel) ++depth;
            if (e.state == kEntryClose && --depth < 0) return;
            at = e.nextOffset;
        }
        n = next;
    }
}

// Copies an entry's value out as the record calls do.
bool CopyValue(FileRecord* file, uint32_t block, const Entry& e, uint8_t* value, uint16_t* length) {
    const uint8_t* bytes = GetBlock(file, block)->entries + e.valueOffset - 1;
    if (length) {
        *length = e.valueLength;
        if (value) {
            if (e.valueLength == 0)
                value[0] = e.state;
            else
                std::memcpy(value, bytes, e.valueLength);
        }
        return true;
    }
    if (e.valueLength > 255) return false;
    if (value) {
        value[0] = static_cast<uint8_t>(e.valueLength);
        if (e.valueLength == 0)
            value[1] = e.state;
        else
            std::memcpy(value + 1, bytes, e.valueLength);
    }
    return true;
}

}  // namespace
}  // namespace engine

QX_EXPORT uint8_t WINAPI LocalGet(uint16_t handle, const uint8_t* key, uint8_t* value,
                                  uint16_t* length) {
    using namespace engine;
    HandleSlot* slot = SlotOf(handle);
    if (!slot || !slot->file) return 0;
    FileRecord* file = slot->file;
    // Segments of the path.
    const uint8_t* segments[128];
    int count = 0;
    for (int at = 1; at <= key[0] && key[at] != 0 && count < 128; at += 1 + key[at]) {
        if (at + key[at] > key[0]) return 0;  // a segment past the path's end
        segments[count++] = key + at;
    }
    if (count == 0) return 0;

    int matched = 0;  // segments matched so far: the depth searched
    bool found = false;
    uint32_t foundBlock = 0;
    Entry foundEntry{};
    WalkLeaves(file, [&](uint32_t block, const Entry& e, int depth) {
        if (depth != matched) return false;       // inside a sub-level being passed over
        if (e.state == kEntryClose) return true;  // the level ended
        const uint8_t* seg = segments[matched];
        const int order = CompareKeys(e.key, e.keyLength, seg + 1, seg[0]);
        if (order < 0) return false;
        if (order > 0) return true;  // passed: the key is not there
        if (matched + 1 == count) {
            found = true;
            foundBlock = block;
            foundEntry = e;
            return true;
        }
        if (e.state != kEntrySubLevel) return true;  // the path goes below an entry
        ++matched;
        return false;
    });
    if (!found) {
        slot->hintState = 0;
        slot->cachedKey[0] = 0;
        return 0;
    }
    slot->hintBlock = foundBlock;
    slot->hintEntry = foundEntry.offset;
    slot->hintNext = foundEntry.nextOffset;
    slot->hintState = foundEntry.state;
    slot->cachedKey[0] = 0;
    if (key[0] < 8) std::memcpy(slot->cachedKey, key, 1u + key[0]);
    return CopyValue(file, foundBlock, foundEntry, value, length) ? 1 : 0;
}
