// Conversion of an old small-block file: its leaves are read once along
// their chain and their entries packed, byte for byte and in order, into
// new 1024-byte leaves written straight to the new file from block 2 on;
// the version digit is raised and the index built over the new leaves.
// Neither file passes through the block cache.
#include <algorithm>
#include <cstring>

#include "base/block_format.h"
#include "database/header_region.h"
#include "engine/convert.h"
#include "engine/file_layer.h"
#include "files/host_callbacks.h"
#include "files/journal_file.h"
#include "files/os_services.h"
#include "rebuild/entry_scan.h"
#include "rebuild/index_levels.h"
#include "rebuild/level_runs.h"
#include "rebuild/old_leaves.h"

namespace engine {
namespace {

constexpr int16_t kConversionDialog = 24002;
constexpr uint8_t kBusyKind = 1;
constexpr int16_t kNoMemory = -108;
constexpr uint32_t kFirstLeaf = 2;

// The first old leaf must begin with the old version record, the empty key
// with the value 00 "VEZE" "2" "016AUG95": its digit and date are rewritten
// in place at entry-area byte 7 of block 2 once every leaf is written.
constexpr uint8_t kOldVersionHead[] = {0x00, 0x0E, 0x00, 'V', 'E', 'Z', 'E', '2'};
constexpr uint16_t kVersionRecordSize = 16;
constexpr uint8_t kNewVersionTail[] = {'3', '0', '1', '6', 'A', 'U', 'G', '9', '5'};
constexpr int32_t kVersionDigitAt = BlockOffset(kFirstLeaf) + kBlockHeaderSize + 7;  // 3093

// An old leaf's next field has 16 bits: a chain that does not end within
// this many leaves, or within as many leaves as the file has blocks, loops.
constexpr uint32_t kMaxOldLeaves = 0xFFFF;

struct Conversion {
    HANDLE source;
    HANDLE target;
    ProgressRef progress;
    int32_t count;       // running count of the progress display
    uint32_t maxLeaves;  // old leaves the chain may hold
    uint8_t* leaf;       // the new leaf being filled, 1024 bytes
    uint8_t* old;        // the old leaf in hand, 512 bytes
};

void SetLeafHeader(uint8_t* leaf, uint32_t n, bool last, uint16_t first, uint16_t used) {
    Put16(leaf, 0);
    Put32(leaf + 2, n == kFirstLeaf ? 0 : n - 1);
    Put32(leaf + 6, last ? 0 : n + 1);
    Put16(leaf + 10, first);
    Put16(leaf + 12, used);
}

// Writes the new leaves 2 to *lastLeaf and raises the version digit.
Result WriteLeaves(Conversion& c, uint32_t* lastLeaf) {
    OldBlockHeader h;
    if (const Result r = ReadOldLeaf(c.source, c.old, 1, c.progress, &c.count, &h); !r.ok())
        return r;
    uint32_t leavesRead = 1;
    const uint8_t* oldArea = c.old + kSmallHeaderSize;
    if (h.first != 1 || h.used < kVersionRecordSize ||
        std::memcmp(oldArea, kOldVersionHead, sizeof kOldVersionHead) != 0)
        return kDamagedBlock;

    uint8_t* area = c.leaf + kBlockHeaderSize;
    uint8_t endContext[1 + kMaxLevelRun] = {};  // open at the end of the leaf written last
    bool last = false;
    uint32_t n = kFirstLeaf;
    for (; !last; ++n) {
        std::memset(c.leaf, 0, kBlockSize);
        uint16_t used = 0, first = 1;
        // The old leaf that does not fit stays in hand and starts the next new
        // leaf with its context prefix.
        for (;;) {
            const int own = h.used - h.first + 1;
            if (used > 0 && own + used >= kEntryAreaSize) break;
            if (used == 0) {
                std::memcpy(area, oldArea, h.used);
                used = h.used;
                first = h.first;
            } else {
                std::memcpy(area + used, oldArea + h.first - 1, static_cast<size_t>(own));
                used = static_cast<uint16_t>(used + own);
            }
            if (h.next == 0) {
                last = true;
                break;
            }
            if (leavesRead >= c.maxLeaves) return kDamagedBlock;
            if (const Result r =
                    ReadOldLeaf(c.source, c.old, h.next - 1u, c.progress, &c.count, &h);
                !r.ok())
                return r;
            ++leavesRead;
        }
        SetLeafHeader(c.leaf, n, last, first, used);
        if (n > kFirstLeaf) {
            if (first - 1 > kMaxLevelRun) return kDamagedBlock;
            uint8_t prefix[1 + kMaxLevelRun];
            prefix[0] = static_cast<uint8_t>(first - 1);
            std::memcpy(prefix + 1, area, first - 1u);
            if (!SameContext(prefix, endContext).ok()) return kDamagedBlock;
        }
        if (const Result r = LeafEndContext(endContext, c.leaf); !r.ok()) return r;
        if (!UpdateProgress(c.progress, c.count)) return 1;
        if (const Result r =
                OSWrite(c.target, c.leaf, kBlockSize, static_cast<int32_t>(BlockOffset(n)));
            !r.ok())
            return r;
    }
    *lastLeaf = n - 1;
    return OSWrite(c.target, kNewVersionTail, sizeof kNewVersionTail, kVersionDigitAt);
}

}  // namespace
}  // namespace engine

QX_EXPORT int16_t WINAPI HBConvertSmallBlkFile(HANDLE source, FileSpec* target) {
    using namespace engine;
    if (const int16_t r = CreateDatabaseFile(target)) return r;
    HANDLE out = INVALID_HANDLE_VALUE;
    if (const int16_t r = OSOpen(target, &out, 0)) {
        OSDelete(target);
        return r;
    }
    // The header region holds only the two old-format stubs; the rest stays zero.
    int16_t result = OSWrite(out, kOldRootStub, kOldRootStubSize, 0);
    if (result == 0) result = OSWrite(out, kOldLeafStub, kOldLeafStubSize, kOldLeafStubAt);
    uint32_t length = 0;
    if (result == 0) result = OSGetEOF(source, &length);
    if (result != 0) {
        OSClose(out);
        OSDelete(target);
        return result;
    }

    const int32_t maximum = static_cast<int32_t>(length / kSmallBlockSize + length / kBlockSize);
    ProgressRef progress = nullptr;
    StartProgress(&progress, kBusyKind, kConversionDialog, 0, maximum);
    Conversion c{source,
                 out,
                 progress,
                 0,
                 std::min(length / kSmallBlockSize, kMaxOldLeaves),
                 static_cast<uint8_t*>(NewGlobalBlock(kBlockSize)),
                 static_cast<uint8_t*>(NewGlobalBlock(kSmallBlockSize))};
    uint32_t lastLeaf = 0;
    result = c.leaf && c.old ? WriteLeaves(c, &lastLeaf).code() : kNoMemory;
    FreeGlobalBlock(c.leaf);
    FreeGlobalBlock(c.old);
    if (result == 0)
        result = BuildIndexLevels(out, lastLeaf, progress, c.count, &UpdateProgress).code();

    UpdateProgress(progress, maximum);
    EndProgress(&progress);
    OSClose(out);
    if (result != 0) OSDelete(target);
    return result;
}
