// Fuzz target: one block as the whole-file rewrites decode it (any bytes,
// up to 1024, as a block of the current format): its entries walked by the
// entry scanner, the levels left open at its end and its context prefix
// compared with them, and its first 512 bytes widened as an old block.
// Nothing may be read outside the block.
#include <algorithm>
#include <cstring>
#include <vector>

#include "base/block_format.h"
#include "cache/cache.h"
#include "cache/small_blocks.h"
#include "fuzz_support.h"
#include "rebuild/entry_scan.h"
#include "rebuild/level_runs.h"
#include "tree_files.h"

using namespace treefiles;

const long kFuzzReplayRuns = 50000;

std::vector<FuzzInput> FuzzSeeds() {
    std::vector<FuzzInput> seeds;
    const Cut leaves = Pack(RandomTree(3, 30, '3', 120), 1010);
    for (size_t i = 0; i < leaves.blocks.size() && i < 4; ++i)
        seeds.push_back(Encode(leaves.blocks[i]));
    Block index;
    index.level = 1;
    index.area = {0x00, 0x04, 0, 0, 0, 2, 0xC1, 0x05, 0x43, 0x04, 0, 0, 0, 3, 0xC0, 0xC0};
    seeds.push_back(Encode(index));
    return seeds;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace engine;
    // Exactly one block on the heap, so that any read past it is reported.
    std::vector<uint8_t> block(kBlockSize, 0);
    std::memcpy(block.data(), data, std::min<size_t>(size, kBlockSize));
    const uint8_t* area = block.data() + kBlockHeaderSize;
    const uint16_t first = Get16(block.data() + 10);
    const uint16_t used = Get16(block.data() + 12);

    EntryInfo info{};
    info.position = static_cast<int16_t>(first > 0 ? first - 1 : 0);
    while (info.position < std::min<int>(used, kEntryAreaSize))
        if (!ScanEntry(&info, area, used).ok()) break;

    uint8_t end[1 + kMaxLevelRun];
    if (LeafEndContext(end, block.data()).ok() && first >= 1 && first - 1 <= kMaxLevelRun) {
        uint8_t prefix[1 + kMaxLevelRun];
        prefix[0] = static_cast<uint8_t>(first - 1);
        std::memcpy(prefix + 1, area, first - 1u);
        (void)SameContext(prefix, end);
    }

    std::vector<uint8_t> old(block.begin(), block.begin() + kSmallBlockSize);
    std::vector<uint8_t> wide(kBlockSize);
    BlockDesc d{};
    d.entries = wide.data() + kBlockHeaderSize;
    WidenSmallBlock(old.data(), &d);
    return 0;
}
