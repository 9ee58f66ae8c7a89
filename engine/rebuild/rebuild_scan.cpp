// Step 1 of the rebuild: every block of the damaged file is read in file
// order, and each leaf that is sound in itself (a header that holds
// together, entries that lie within its used bytes, paths in ascending
// order) is recorded in the work file under a key made from its first path.
// Nothing is read outside a block's used bytes or its 1010-byte entry area.
#include <cstring>
#include <limits>

#include "base/block_format.h"
#include "engine/records.h"
#include "files/host_callbacks.h"
#include "rebuild/entry_scan.h"
#include "rebuild/rebuild_internal.h"

namespace engine {
namespace {

constexpr int kMaxOpenLevels = 63;

bool IsOpenLevel(uint8_t b) {
    return (b & 0xC0) == 0xC0 && (b & 0x3F) != 0 && b != 0xFF;
}

bool Append(uint8_t* path, const uint8_t* bytes, int n) {
    if (path[0] + n > kMaxRebuildPath) return false;
    std::memcpy(path + 1 + path[0], bytes, size_t(n));
    path[0] = static_cast<uint8_t>(path[0] + n);
    return true;
}

void Copy(uint8_t* to, const uint8_t* from) {
    std::memcpy(to, from, 1u + from[0]);
}

// Removes the innermost level of a level run.
void DropInnermost(uint8_t* run) {
    int last = 1;
    for (int p = 1; p < 1 + run[0]; p += 1 + (run[p] & 0x3F)) last = p;
    run[0] = static_cast<uint8_t>(last - 1);
}

// The records, layouts and scripts met: levels opened directly inside the
// top-level 05, inside 04/05 and inside 11/05 (key 17).
void CountLevel(const uint8_t* run, int open) {
    FoundLevels& found = Found();
    if (open == 1 && run[0] >= 2 && run[1] == 0xC1 && run[2] == 5) ++found.records;
    if (open == 2 && run[0] >= 4 && run[1] == 0xC1 && run[3] == 0xC1 && run[4] == 5) {
        if (run[2] == 4) ++found.layouts;
        if (run[2] == 17) ++found.scripts;
    }
}

// The leaf record of block n (1024 bytes as read), or false when the block
// is not a sound leaf.
bool ScanBlock(const uint8_t* block, uint32_t n, LeafRecord* rec) {
    const uint16_t used = Get16(block + 12);
    const uint16_t first = Get16(block + 10);
    if (Get16(block) != 0 || first < 1 || first >= used || used <= 1 || used > kEntryAreaSize)
        return false;
    const uint8_t* area = block + kBlockHeaderSize;

    // The context prefix: open-level entries only.
    const int prefix = first - 1;
    if (prefix > kMaxRebuildPath) return false;
    int open = 0;
    for (int p = 0; p < prefix; p += 1 + (area[p] & 0x3F))
        if (!IsOpenLevel(area[p]) || p + 1 + (area[p] & 0x3F) > prefix || ++open > kMaxOpenLevels)
            return false;
    uint8_t* run = rec->endContext;  // the levels open at the entry being read
    run[0] = static_cast<uint8_t>(prefix);
    std::memcpy(run + 1, area, size_t(prefix));
    rec->lastPath[0] = 0;
    bool firstSet = false;

    EntryInfo info{};
    info.position = static_cast<int16_t>(prefix);
    for (bool last = false; !last;) {
        const int at = info.position;
        if (ScanEntry(&info, area, used) != 0) return false;
        if (run[0] + info.keyLength + 1 >= kMaxRebuildPath) return false;
        last = info.position >= used;
        const uint8_t* kind = area + at + (info.longForm ? 1 : 0);
        if (ReservedKey(kind + 1, info.keyLength)) return false;  // not this format's
        if (info.kind == 0xC0 && info.keyLength > 0) {            // opens a level
            CountLevel(run, open);
            if (!Append(run, kind, 1 + info.keyLength) || ++open > kMaxOpenLevels) return false;
            if (ComparePaths(rec->lastPath, run) >= 0) return false;
            Copy(rec->lastPath, run);
        } else if (info.kind == 0xC0) {  // a close
            if (!firstSet) {
                static const uint8_t kCloseSegment[] = {2, 0xFF, 0xFF};
                Copy(rec->firstPath, run);
                if (!Append(rec->firstPath, kCloseSegment, 3)) return false;
                firstSet = true;
            }
            if (open > 0) {
                DropInnermost(run);
                --open;
            } else {
                if (!last) return false;  // the top level's close ends the leaf
                Copy(rec->lastPath, kTopLevelEnd);
            }
        } else {  // an entry with or without a value
            uint8_t path[1 + kMaxRebuildPath];
            Copy(path, run);
            if (info.kind == 0x40) {
                const uint8_t segment[] = {1, static_cast<uint8_t>(*kind & 0x3F)};
                Append(path, segment, 2);
            } else if (info.keyLength > 0) {
                const uint8_t length = info.keyLength;
                Append(path, &length, 1);
                Append(path, kind + 1, info.keyLength);
            }
            if (!firstSet) {
                Copy(rec->firstPath, path);
                firstSet = true;
            }
            if (rec->lastPath[0] != 0 && ComparePaths(rec->lastPath, path) >= 0) return false;
            Copy(rec->lastPath, path);
        }
    }
    if (!firstSet) return false;  // only open-level entries
    if (rec->firstPath[0] == 0) {
        // An empty key at the top level: only the version record of block 2,
        // a 14-byte value (whose bytes the new file gets from this format).
        if (n != 2 || prefix != 0 || area[0] != 0 || area[1] != kVersionValueLength) return false;
        Copy(rec->firstPath, kVersionLeafPath);
    }
    rec->blockIndex = n - 1;
    return true;
}

// Adds 1 to a key as a big-endian number (a carry out of its first byte is lost).
void RaiseKey(uint8_t* key) {
    for (int i = 1 + key[1]; i >= 2; --i)
        if (++key[i] != 0) return;
}

// Stores the record. A key that was cut is raised while it is taken, so that
// leaves whose first paths share their first 60 key bytes all stay; an uncut
// key replaces the record of an earlier leaf with the same first path, unless
// the tree reaches that leaf and not this one.
int16_t StoreRecord(uint16_t h, const LeafRecord& rec) {
    uint8_t key[64];
    bool cut = false;
    LeafRecordKey(rec, key, &cut);
    uint16_t length = 0;
    while (cut && LocalGet(h, key, nullptr, &length)) RaiseKey(key);
    uint8_t stored[kEntryAreaSize];
    LeafRecord earlier;
    if (!cut && LocalGet(h, key, stored, &length) && DecodeLeafRecord(stored, length, &earlier) &&
        TreeReaches(earlier.blockIndex + 1) && !TreeReaches(rec.blockIndex + 1))
        return 0;
    uint8_t value[kLeafRecordSize];
    EncodeLeafRecord(rec, value);
    const uint16_t n = kLeafRecordSize;
    return LocalPut(h, key, value, &n);
}

}  // namespace

int16_t ScanLeafBlocks(uint16_t h, HANDLE damaged, ProgressRef progress, int32_t* kept) {
    *kept = 0;
    uint8_t block[kBlockSize];
    for (uint32_t n = 2; BlockOffset(n) + kBlockSize <= std::numeric_limits<int32_t>::max(); ++n) {
        if (!UpdateProgress(progress, static_cast<int32_t>(n))) return 1;
        int32_t count = kBlockSize;
        if (OSRead(damaged, block, &count, static_cast<int32_t>(BlockOffset(n))) != 0) break;
        LeafRecord rec;
        if (!ScanBlock(block, n, &rec)) continue;
        if (const int16_t error = StoreRecord(h, rec)) return error;
        ++*kept;
    }
    return 0;
}

}  // namespace engine
