// Building and keeping the tables of index blocks (index_tables.h).
#include "tree/index_tables.h"

#include <algorithm>
#include <cstring>

#include "tree/tree.h"

namespace engine::tree {
namespace {

// Tables held at once: enough for every index block of a file of some
// hundred megabytes (one index block names some seventy blocks below it).
constexpr size_t kTableCount = 16384;

std::vector<IndexTable>& Tables() {
    static std::vector<IndexTable> tables(kTableCount);
    return tables;
}

IndexTable& SlotFor(const FileRecord* f, uint32_t blk) {
    uint64_t h = reinterpret_cast<uintptr_t>(f) ^ (uint64_t(blk) * 0x9E3779B97F4A7C15ull);
    h ^= h >> 29;
    return Tables()[size_t(h * 0xBF58476D1CE4E5B9ull >> 40) % kTableCount];
}

// A sum of the bytes that tells a changed block from the one a table was
// built from: four independent lanes of 8-byte words, then the tail.
[[maybe_unused]] uint64_t SumOf(const uint8_t* p, size_t n) {
    constexpr uint64_t kMul = 0xFF51AFD7ED558CCDull;
    uint64_t lane[4] = {n, 0x9E3779B97F4A7C15ull, 0xC2B2AE3D27D4EB4Full, 0x165667B19E3779F9ull};
    size_t i = 0;
    for (; i + 32 <= n; i += 32)
        for (int k = 0; k < 4; ++k) {
            uint64_t w;
            std::memcpy(&w, p + i + 8 * k, 8);
            lane[k] = (lane[k] ^ w) * kMul;
            lane[k] ^= lane[k] >> 31;
        }
    uint64_t h = lane[0] ^ (lane[1] << 1) ^ (lane[2] << 2) ^ (lane[3] << 3);
    for (; i < n; ++i) h = (h ^ p[i]) * kMul;
    return h ^ (h >> 33);
}

bool Build(IndexTable& t, const BlockDesc* d) {
    // An entry takes a byte at least, an open two: the arrays hold them all.
    constexpr size_t kMost = kEntryAreaSize;
    uint16_t off[kMost + 1];
    int16_t depth[kMost];
    int16_t lastChild[kMost + 1];
    bool closes[kMost];
    // The key of the last entry of the level open at each depth (none after
    // its open): a search halves a level only when its keys do not descend
    // (a damaged block's may, and is then read in order as before).
    using Key = IndexTable::Key;
    Key entryKey[kMost];
    // kCloseKey: none.
    Key last[kMost / 2 + 2];
    const uint8_t* area = d->entries;
    const uint32_t used = d->used;
    int dep = 0, maxDepth = 0;
    int16_t child = -1;
    size_t n = 0;
    last[0].len = IndexTable::kCloseKey;
    EntryView v;
    for (uint32_t at = 0; at < used; at = v.next, ++n) {
        // Nothing follows the close of the block's outermost level.
        if (dep < 0 || !ViewEntry(area, used, at, &v)) return false;
        off[n] = uint16_t(at);
        depth[n] = int16_t(dep);
        lastChild[n] = child;
        closes[n] = v.state == kEntryClose;
        if (dep > maxDepth) maxDepth = dep;
        Key& k = last[dep];
        if (v.state == kEntryClose) {
            k.len = IndexTable::kCloseKey;
            entryKey[n] = k;
            --dep;
            continue;
        }
        if (k.len >= 0 && CompareSegment(k.key, k.len, v.key, v.keyLength) > 0) return false;
        k = {v.key, v.keyLength};
        entryKey[n] = k;
        if (v.state == kEntrySubLevel) {
            ++dep;
            last[dep].len = IndexTable::kCloseKey;
        } else if (v.valueLength == 4) {
            child = int16_t(n);
        }
    }
    off[n] = uint16_t(used);
    lastChild[n] = child;
    t.endDepth = int16_t(dep);
    t.off.assign(off, off + n + 1);
    t.depth.assign(depth, depth + n);
    t.lastChild.assign(lastChild, lastChild + n + 1);
    // The close ending each entry's level: the nearest close at its depth
    // (leaving the level takes a close at that depth before anything else).
    uint16_t nextClose[kMost / 2 + 2];
    std::fill(nextClose, nextClose + maxDepth + 1, uint16_t(n));
    t.levelEnd.resize(n);
    for (size_t i = n; i-- > 0;) {
        const auto k = size_t(depth[i]);
        if (closes[i]) nextClose[k] = uint16_t(i);
        t.levelEnd[i] = nextClose[k];
    }
    t.depthStart.assign(size_t(maxDepth) + 2, 0);
    for (size_t i = 0; i < n; ++i) ++t.depthStart[size_t(depth[i]) + 1];
    for (size_t k = 1; k < t.depthStart.size(); ++k) t.depthStart[k] += t.depthStart[k - 1];
    t.order.resize(n);
    t.rank.resize(n);
    t.keys.resize(n);
    uint16_t fill[kMost / 2 + 2];
    std::copy(t.depthStart.begin(), t.depthStart.end() - 1, fill);
    for (size_t i = 0; i < n; ++i) {
        const uint16_t r = fill[size_t(depth[i])]++;
        t.order[r] = uint16_t(i);
        t.rank[i] = r;
        t.keys[r] = entryKey[i];
    }
    return true;
}

}  // namespace

const IndexTable* KeptTable(FileRecord* f, uint32_t blk, BlockDesc* d) {
    IndexTable& t = SlotFor(f, blk);
    if (t.file != f || t.fileNumber != f->fileNumber || t.blk != blk || t.desc != d ||
        t.version != d->version) {
        // Another block had the slot, or this one changed: built afresh.
        t.file = f;
        t.fileNumber = f->fileNumber;
        t.blk = blk;
        t.desc = d;
        t.version = d->version;
        t.built = t.usable = false;
    }
    if (!t.built) {
        t.built = true;
#if defined(QX_ASSERTS)
        t.sum = SumOf(d->entries, d->used);
#endif
        t.usable = Build(t, d);
    }
    // The descriptor's version stands: its bytes are those the table read.
    QX_ASSERT(!t.usable || t.sum == SumOf(d->entries, d->used));
    return t.usable ? &t : nullptr;
}

}  // namespace engine::tree
