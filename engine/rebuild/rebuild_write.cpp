// Writing the new file's data level: the kept leaves in key order, read
// again from the damaged file, become blocks 2, 3, ... of the new file.
// Each leaf gets a close for every level it leaves open that the next leaf
// does not share, and each next leaf's first offset makes its context
// prefix restate exactly the shared levels; the last leaf closes everything.
#include <cstring>
#include <limits>

#include "base/block_format.h"
#include "engine/records.h"
#include "files/host_callbacks.h"
#include "rebuild/entry_scan.h"
#include "rebuild/rebuild_internal.h"

namespace engine {
namespace {

constexpr uint8_t kClose = 0xC0;
constexpr uint8_t kVersionRecord[] = {0x00, 0x0E, 0x00, 'V', 'E', 'Z', 'E', '3',
                                      '0',  '1',  '6',  'A', 'U', 'G', '9', '5'};

static_assert(sizeof kVersionRecord == 2 + kVersionValueLength);

bool IsVersionLeaf(const LeafRecord& r) {
    return r.blockIndex == 1 &&
           std::memcmp(r.firstPath, kVersionLeafPath, sizeof kVersionLeafPath) == 0;
}

struct Leaf {
    uint8_t* block;  // 1024 bytes: header fields below, entry area from byte 14
    uint16_t first = 1;
    uint16_t used = 0;
    uint8_t* Area() { return block + kBlockHeaderSize; }
};

// Writes the leaf as the block after *last; *last rises by one.
int16_t WriteLeafBlock(uint32_t* last, HANDLE target, Leaf& leaf, bool final) {
    const uint32_t n = *last + 1;
    if (BlockOffset(n) + kBlockSize > std::numeric_limits<int32_t>::max()) return -39;
    Put16(leaf.block, 0);
    Put32(leaf.block + 2, n == 2 ? 0 : *last);
    Put32(leaf.block + 6, final ? 0 : n + 1);
    Put16(leaf.block + 10, leaf.first);
    Put16(leaf.block + 12, leaf.used);
    std::memset(leaf.Area() + leaf.used, 0, kEntryAreaSize - leaf.used);
    if (const int16_t error =
            OSWrite(target, leaf.block, kBlockSize, static_cast<int32_t>(BlockOffset(n))))
        return error;
    *last = n;
    return 0;
}

class DataLevelWriter {
  public:
    DataLevelWriter(uint16_t h, HANDLE damaged, HANDLE target, uint8_t* block, ProgressRef progress,
                    int32_t count)
        : h_(h), damaged_(damaged), target_(target), progress_(progress), count_(count) {
        leaf_.block = block;
    }

    int16_t Run(uint32_t* lastLeaf) {
        static const uint8_t kStart[] = {2, 1, 0};
        uint16_t n = 0;
        LocalGet(h_, kStart, nullptr, &n);
        LeafRecord c, next;
        bool haveC = Read(&c);
        uint16_t first = 1;
        if (!haveC || !IsVersionLeaf(c)) {
            // Block 2 was lost: a leaf holding only the version record comes first.
            std::memcpy(leaf_.Area(), kVersionRecord, sizeof kVersionRecord);
            leaf_.first = 1;
            leaf_.used = sizeof kVersionRecord;
            if (!haveC) leaf_.Area()[leaf_.used++] = kClose;
            if (const int16_t error = WriteLeafBlock(&last_, target_, leaf_, !haveC)) return error;
        }
        while (haveC) {
            const bool haveNext = Read(&next);
            if (error_) return error_;
            if (!UpdateProgress(progress_, count_++)) return 1;
            if (const int16_t error = ReadLeaf(c, first)) return error;
            // Block 2's version record is this format's, whatever the
            // damaged file holds there (the scan kept only a 14-byte value).
            if (IsVersionLeaf(c)) std::memcpy(leaf_.Area(), kVersionRecord, sizeof kVersionRecord);
            static const uint8_t kNone[] = {0};
            int closes = 0;
            JoinContexts(c.endContext, haveNext ? next.firstPath : kNone, &closes, &first);
            if (!haveNext && std::memcmp(c.lastPath, kTopLevelEnd, sizeof kTopLevelEnd) != 0)
                ++closes;  // the close of the top level
            if (closes > 0 && leaf_.used + closes > kEntryAreaSize) {
                // No room for the closes: they go into a leaf of their own,
                // whose context prefix restates the levels they close.
                if (const int16_t error = WriteLeafBlock(&last_, target_, leaf_, false))
                    return error;
                std::memcpy(leaf_.Area(), c.endContext + 1, c.endContext[0]);
                leaf_.used = c.endContext[0];
                leaf_.first = static_cast<uint16_t>(leaf_.used + 1);
            }
            std::memset(leaf_.Area() + leaf_.used, kClose, size_t(closes));
            leaf_.used = static_cast<uint16_t>(leaf_.used + closes);
            if (const int16_t error = WriteLeafBlock(&last_, target_, leaf_, !haveNext))
                return error;
            c = next;
            haveC = haveNext;
        }
        *lastLeaf = last_;
        return error_;
    }

  private:
    bool Read(LeafRecord* r) {
        uint8_t key[70];
        uint8_t value[kEntryAreaSize];
        uint16_t n = 0;
        while (LocalNext(h_, key, value, &n))
            if (DecodeLeafRecord(value, n, r)) return true;
        error_ = LocalLastError(h_);
        return false;
    }

    // The kept leaf read again, with its new first offset. The block must
    // still be the leaf the scan found sound.
    int16_t ReadLeaf(const LeafRecord& c, uint16_t first) {
        int32_t count = kBlockSize;
        const int64_t at = BlockOffset(c.blockIndex + 1);
        if (at + kBlockSize > std::numeric_limits<int32_t>::max()) return -39;
        if (const int16_t error = OSRead(damaged_, leaf_.block, &count, static_cast<int32_t>(at)))
            return error;
        leaf_.used = Get16(leaf_.block + 12);
        if (Get16(leaf_.block) != 0 || leaf_.used > kEntryAreaSize || first > leaf_.used)
            return kDamagedBlock;
        leaf_.first = first;
        return 0;
    }

    uint16_t h_;
    HANDLE damaged_;
    HANDLE target_;
    ProgressRef progress_;
    int32_t count_;
    Leaf leaf_;
    uint32_t last_ = 1;
    int16_t error_ = 0;
};

}  // namespace

int16_t WriteDataLevel(uint16_t h, HANDLE damaged, HANDLE target, uint8_t* block,
                       ProgressRef progress, int32_t count, uint32_t* lastLeaf) {
    return DataLevelWriter(h, damaged, target, block, progress, count).Run(lastLeaf);
}

}  // namespace engine
