// Where puts left the ends of catalogue levels. A load in key order writes
// each key after the last one of its catalogue level (the records, the
// record list), often alternating levels on one handle, so the hint stands
// in the other level and every put would search from the root and scan
// the level's last leaf from its start. The entry put last is noted when
// the closes up to its catalogue level's follow it (in its leaf or first in
// the next): while that leaf's bytes stand, a key of the level that sorts
// after it stops among those closes, which a search from the entry reaches
// at once (it checks them as they stand).
#include <array>
#include <cstring>

#include "cache/kept_blocks.h"
#include "records/record_calls.h"

namespace engine {
namespace {

struct CatalogueEnd {
    KeptBlock block;
    uint16_t off = 0;
    const FileRecord* file = nullptr;
    tree::Path path;  // of the entry at off
};
// A table by file and catalogue level (the path's first segment): a newer
// end takes the slot of an older one.
constexpr size_t kCatalogueEnds = 64;  // a power of two
std::array<CatalogueEnd, kCatalogueEnds> catalogueEnds;
bool anyNoted = false;  // no look-up before the first note

// The path's first segment's bytes with its length byte; 0 when it has
// none a level can be named by.
size_t FirstSegmentSize(const tree::Path& abs) {
    if (abs.empty()) return 0;
    const auto len = uint8_t(abs[0]);
    return len == tree::kBeyondAll || size_t(len) + 1 > abs.size() ? 0 : size_t(len) + 1;
}

size_t EndOf(const FileRecord* f, const tree::Path& abs, size_t first) {
    auto h = uint64_t(reinterpret_cast<uintptr_t>(f)) * 0x9E3779B97F4A7C15ull;
    for (size_t i = 0; i < first; ++i) h = (h ^ uint8_t(abs[i])) * 0x100000001B3ull;
    // Mixed down: levels told apart by one bit must not share a slot.
    h ^= h >> 33;
    h *= 0xFF51AFD7ED558CCDull;
    h ^= h >> 33;
    return size_t(h & (kCatalogueEnds - 1));
}

}  // namespace

bool catalogueEndsUsed = true;

int16_t NoteCatalogueEnd(FileRecord* f, const tree::Path& abs, uint32_t blk, uint16_t off) {
    const size_t first = FirstSegmentSize(abs);
    if (!first || blk < 2) return -1;  // the root's neighbour fields name no neighbours
    // The leaf was just written: cached, looked at without changing the
    // cache's use order.
    const BlockDesc* d = CachedBlock(f, blk);
    Entry e;
    if (!d || d->level != 0 || d->used > kEntryAreaSize || d->first < 1 || off < d->first ||
        !DecodeEntry<false>(d->entries, d->used, off, &e) || e.state == kEntryClose)
        return -1;
    // The closes of the levels around the entry (and of its own sub-level,
    // when it opens one) follow it, up to the catalogue level's: in the
    // leaf, or the rest of them first in the next one (where a split left
    // them), when that is cached.
    int closes = e.state == kEntrySubLevel ? 0 : -1;  // one per segment, less the entry's
    for (size_t i = 0; i < abs.size(); i += 1 + size_t(uint8_t(abs[i]))) ++closes;
    const BlockDesc* in = d;
    for (uint16_t at = e.nextOffset; closes > 0; --closes, ++at) {
        if (at > in->used && in == d) {
            const BlockDesc* n = d->next ? CachedBlock(f, d->next) : nullptr;
            if (!n || n->prev != blk || n->level != 0 || n->used > kEntryAreaSize || n->first < 1)
                return -1;
            in = n;
            at = n->first;
        }
        if (at > in->used || in->entries[at - 1] != tree::kClose) return -1;
    }
    const size_t n = EndOf(f, abs, first);
    CatalogueEnd& p = catalogueEnds[n];
    anyNoted = true;
    p.block.Keep(d);
    p.off = off;
    p.file = f;
    p.path = abs;
    return int16_t(n);
}

bool CatalogueEndAt(int16_t n, const FileRecord* f, uint32_t blk, uint16_t off) {
    if (n < 0 || size_t(n) >= kCatalogueEnds) return false;
    const CatalogueEnd& p = catalogueEnds[size_t(n)];
    const BlockDesc* d = p.file == f ? p.block.Get() : nullptr;
    return d && d->file == f && d->block == blk && p.off == off;
}

void MoveCatalogueEnd(int16_t n, const BlockDesc* d, uint16_t off, const tree::Path& path) {
    CatalogueEnd& p = catalogueEnds[size_t(n)];
    p.block.Keep(d);
    p.off = off;
    p.path = path;
}

bool FoundAtCatalogueEnd(FileRecord* f, const tree::Path& abs, tree::Found* out) {
    const size_t first = FirstSegmentSize(abs);
    if (!anyNoted || !catalogueEndsUsed || !first || f->treeDamage) return false;
    const CatalogueEnd& p = catalogueEnds[EndOf(f, abs, first)];
    if (p.file != f || p.path.size() < first || p.path.compare(0, first, abs, 0, first) != 0)
        return false;
    const BlockDesc* d = p.block.Get();
    if (!d || d->file != f || d->level != 0 || p.off < d->first) return false;
    return tree::SearchInBlock(f, d->block, p.off, p.path, abs, out) && out->result.ok();
}

}  // namespace engine
