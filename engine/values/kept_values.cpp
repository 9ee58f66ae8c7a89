// The values LocalBigGet keeps: a small table by key path, each value with
// the blocks it was read from.
#include "values/kept_values.h"

#include <array>
#include <cstdint>
#include <string>

#include "cache/kept_blocks.h"
#include "records/record_calls.h"

namespace engine {

bool keptValuesUsed = true;

namespace {

// Sets of two: the value least recently used of the two makes room.
constexpr int kSetBits = 9;
constexpr size_t kKeptValues = size_t(2) << kSetBits;
constexpr size_t kBlocksPerValue = 8;
constexpr uint32_t kLargestKept = 4096;

struct KeptValue {
    const FileRecord* file = nullptr;
    tree::Path path;  // absolute
    std::string bytes;
    bool totalFound = false;
    // The key's entry: the first kept block, at entry with next after it.
    uint16_t entry = 0;
    uint16_t next = 0;
    uint8_t state = 0;
    uint8_t blocks = 0;
    std::array<KeptBlock, kBlocksPerValue> kept;
    uint32_t used = 0;  // when last kept or answered (useClock)
};
std::array<KeptValue, kKeptValues> keptValues;
uint32_t useClock = 0;

// The set of two for the path's bytes and the file, mixed so that paths
// that differ in one bit of one byte (the field keys of a file) spread.
KeptValue* SetFor(const FileRecord* f, const tree::Path& abs) {
    uint64_t h = 0xCBF29CE484222325u;
    for (const char c : abs) h = (h ^ uint8_t(c)) * 0x100000001B3u;
    h ^= reinterpret_cast<uintptr_t>(f);
    return &keptValues[2 * ((h * 0x9E3779B97F4A7C15u) >> (64 - kSetBits))];
}

bool Names(const KeptValue& v, const FileRecord* f, const tree::Path& abs) {
    return v.blocks > 0 && v.file == f && v.path == abs;
}

}  // namespace

bool KeptValueOf(uint16_t handle, const uint8_t* key, std::string_view* bytes, bool* totalFound) {
    if (!keptValuesUsed) return false;
    CallScope call(handle);
    if (!call.begun()) return false;
    tree::Path rel;
    if (!ParseKey(key, &rel)) return false;
    const tree::Path abs = call.place->level + rel;
    KeptValue* set = SetFor(call.file, abs);
    KeptValue& v = Names(set[0], call.file, abs) ? set[0] : set[1];
    if (!Names(v, call.file, abs)) return false;
    for (size_t i = 0; i < v.blocks; ++i) {
        const BlockDesc* d = v.kept[i].Get();
        if (!d || d->file != call.file) {
            v.blocks = 0;
            return false;
        }
    }
    // Where LocalGet leaves the hint: on the key's entry, the block's
    // version kept. (The block is looked up as a read would, keeping it
    // recent in the cache.)
    BlockDesc* d = GetBlock(call.file, v.kept[0].Get()->block);
    HintAt(call, abs, d->block, v.entry, v.next, v.state);
    KeepBlockVersion(call, d);
    KeepCachedKey(call, key);
    v.used = ++useClock;
    *bytes = v.bytes;
    *totalFound = v.totalFound;
    return true;
}

void KeepValue(uint16_t handle, const uint8_t* key, uint32_t lastBlock, const uint8_t* bytes,
               uint32_t size, bool totalFound) {
    if (!keptValuesUsed || size > kLargestKept) return;
    const HandleSlot* s = SlotOf(handle);
    if (!s || !s->file) return;
    const HandlePlace& p = PlaceOf(handle);
    tree::Path rel;
    if (!p.positioned || p.hintMode != kHintAt || p.stamp != s->file->treeChanges ||
        !ParseKey(key, &rel))
        return;
    const tree::Path abs = p.level + rel;
    if (abs != p.hint) return;  // the hint is not on the key's entry
    FileRecord* f = s->file;
    KeptValue* set = SetFor(f, abs);
    KeptValue& v = Names(set[1], f, abs) || (!Names(set[0], f, abs) && set[1].used < set[0].used)
                       ? set[1]
                       : set[0];
    v.blocks = 0;
    // The chain from the entry's block to the last one read, each cached
    // and linked both ways (the root's next field counts blocks).
    uint8_t n = 0;
    for (uint32_t b = s->hintBlock;;) {
        const BlockDesc* d = CachedBlock(f, b);
        if (!d || n == kBlocksPerValue) return;
        v.kept[n++].Keep(d);
        if (b == lastBlock) break;
        if (b == 1 || !d->next) return;
        const BlockDesc* after = CachedBlock(f, d->next);
        if (!after || after->prev != b) return;
        b = d->next;
    }
    v.file = f;
    v.path = abs;
    v.bytes.assign(reinterpret_cast<const char*>(bytes), size);
    v.totalFound = totalFound;
    v.entry = s->hintEntry;
    v.next = s->hintNext;
    v.state = s->hintState;
    v.blocks = n;
    v.used = ++useClock;
}

}  // namespace engine
