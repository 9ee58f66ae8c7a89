// The leaves the damaged file's own index reaches. A file cut short by a
// crash may hold two copies of a leaf: the one the tree leads to, and an
// older one left in a block the tree no longer uses. Where two leaves claim
// the same keys the rebuild keeps the one the tree reaches.
#include <vector>

#include "base/block_format.h"
#include "entry_scan.h"
#include "rebuild_internal.h"

namespace engine {
namespace {

std::vector<bool>& ReachedSet() {
    static std::vector<bool> reached;
    return reached;
}

bool ReadBlock(HANDLE damaged, uint32_t n, uint8_t* block) {
    const int64_t at = BlockOffset(n);
    if (at > INT32_MAX - int64_t{kBlockSize}) return false;
    int32_t count = kBlockSize;
    return OSRead(damaged, block, &count, static_cast<int32_t>(at)) == 0;
}

}  // namespace

void FindReachedLeaves(HANDLE damaged) {
    std::vector<bool>& reached = ReachedSet();
    reached.clear();
    uint32_t length = 0;
    if (OSGetEOF(damaged, &length) != 0 || length < kMinDatabaseSize) return;
    const uint32_t blocks = length / kBlockSize - 1;  // block numbers below this
    reached.assign(blocks, false);
    std::vector<bool> seen(blocks, false);
    // Index blocks from the root down; each is read once, so the walk ends
    // whatever the children say.
    std::vector<uint32_t> pending{1};
    seen[1] = true;
    uint8_t block[kBlockSize];
    while (!pending.empty()) {
        const uint32_t n = pending.back();
        pending.pop_back();
        if (!ReadBlock(damaged, n, block)) continue;
        const int16_t level = static_cast<int16_t>(Get16(block));
        const uint16_t used = Get16(block + 12);
        if (level < 1 || used > kEntryAreaSize) continue;
        const uint8_t* area = block + kBlockHeaderSize;
        EntryInfo info{};
        while (info.position < used && ScanEntry(&info, area, used).ok()) {
            info.emptyKeys = 0;
            if (info.valueLength != 4 || info.kind == 0xC0) continue;
            const uint32_t child = Get32(area + info.position - 4);
            if (child < 2 || child >= blocks || seen[child]) continue;
            seen[child] = true;
            if (level == 1)
                reached[child] = true;  // the children of the lowest index level are leaves
            else
                pending.push_back(child);
        }
    }
}

bool TreeReaches(uint32_t leaf) {
    const std::vector<bool>& reached = ReachedSet();
    return leaf < reached.size() && reached[leaf];
}

}  // namespace engine
