// Tables of the entries of blocks, kept beside the cache (internal to the
// engine): a search passes most entries of every index block on its way
// from the root, and of the leaf it ends in, one by one, since entries have
// no fixed size. A table tells for each entry where it lies, how deep, which
// close ends its level and the last index entry before it, so that a search
// finds where it stops by halving the entries of its level instead.
//
// Nothing of it is stored: a table is built from the block's bytes once
// searches have met the block several times in the same descriptor with the
// same version (cache.h), and used while that stands.
#pragma once

#include <cstdint>
#include <vector>

#include "cache/cache.h"
#include "tree/entries.h"

namespace engine::tree {

struct IndexTable {
    FileRecord* file = nullptr;
    uint32_t fileNumber = 0;
    uint32_t blk = 0;
    const BlockDesc* desc = nullptr;  // the descriptor and its version when met
    uint32_t version = 0;
    uint64_t sum = 0;            // of the entry area's bytes in use (checked by asserts)
    bool built = false;          // met a second time unchanged: the table is built
    bool usable = false;         // and the block decoded whole
    int16_t endDepth = 0;        // the depth after the last entry
    std::vector<uint16_t> off;   // 0-based position of entry i; off[n] = used
    std::vector<int16_t> depth;  // open levels before entry i, from the block's start
    // The close that ends entry i's level (the first close at its depth from
    // it on), n when the level goes on into the next block.
    std::vector<uint16_t> levelEnd;
    // The last entry before i that names a child (a 4-byte value), -1 none.
    std::vector<int16_t> lastChild;
    // Entries by depth, then position; depthStart[k] where depth k begins
    // (depthStart[maxDepth + 1] = n); rank[i] the place of entry i.
    std::vector<uint16_t> order;
    std::vector<uint16_t> depthStart;
    std::vector<uint16_t> rank;
    // The key of entry order[j] (in the block's bytes, or the table of
    // one-byte keys), for the halving to compare without decoding.
    static constexpr int kCloseKey = -1;
    struct Key {
        const uint8_t* key;
        int len;  // kCloseKey for a close
    };
    std::vector<Key> keys;

    size_t size() const { return off.empty() ? 0 : off.size() - 1; }
};

// Searches that meet a block unchanged before its table is built: a block
// changed that often (the upper blocks during a load, the leaves being
// written) is read in order, as building a table costs some searches'
// worth. A leaf's after four times as many: with 8, the leaves of a load
// (met by a few searches between its writes) got tables only to lose them.
constexpr uint32_t kSightingsBeforeTable = 8;
constexpr uint32_t kSightingsBeforeLeafTable = 32;

// The table of block blk (d its descriptor, met `kSightingsBefore...`
// times unchanged), built or checked as needed; null when the block does
// not decode whole.
ENGINE_INTERNAL const IndexTable* KeptTable(FileRecord* f, uint32_t blk, BlockDesc* d);

// The table of a block, once searches met it unchanged often enough (each
// call counts one, in the descriptor); null before, or when the block does
// not decode whole. In a leaf, lastChild means nothing.
inline const IndexTable* IndexTableFor(FileRecord* f, uint32_t blk, BlockDesc* d) {
    if (d->tableVersion != d->version) {
        d->tableVersion = d->version;
        d->sightings = 0;
    }
    if (++d->sightings < (d->level > 0 ? kSightingsBeforeTable : kSightingsBeforeLeafTable))
        return nullptr;
    return KeptTable(f, blk, d);
}

}  // namespace engine::tree
