// Placing one index entry where a search for its path stopped.
#include "index/index_place.h"

#include <cstring>

namespace engine {

namespace {

IndexSpot Spot(uint32_t blk, uint16_t off, uint16_t next) {
    return {{}, true, blk, off, next};
}

}  // namespace

bool PutAtTail(LeafWriter& leaf, IndexTails& tails, const IndexPut& e, IndexSpot* at) {
    uint32_t blk;
    uint16_t p;
    const tree::Segment& rec = e.record;
    if (!tails.Find(*e.level, rec.key, rec.len, &blk, &p)) return false;
    const uint32_t before = leaf.Version(blk);
    if (!leaf.Insert(blk, p, e.entry, e.size)) return false;
    tails.Moved(blk, p, e.size, before);
    tails.Note(*e.level, rec.key, rec.len, blk, p, uint16_t(p + e.size));
    *at = Spot(blk, p, uint16_t(p + e.size));
    return true;
}

IndexSpot PlaceIndexEntry(FileRecord* f, LeafWriter& leaf, IndexTails& tails, const IndexPut& e,
                          const tree::Found& r, bool noteEnds) {
    using namespace tree;
    const tree::Segment& rec = e.record;
    const int depth = SegmentCount(*e.abs);
    if (r.matched == depth - 1) {  // the word's sub-level is there
        const BlockDesc* d = noteEnds ? GetBlock(f, r.blk) : nullptr;
        Entry at;
        const bool atClose =
            d && DecodeEntry(d->entries, d->used, r.off, &at) && at.state == kEntryClose;
        const uint32_t before = leaf.Version(r.blk);
        if (leaf.Insert(r.blk, r.off, e.entry, e.size)) {
            tails.Moved(r.blk, r.off, e.size, before);
            const uint16_t next = uint16_t(r.off + e.size);
            if (atClose) tails.Note(*e.level, rec.key, rec.len, r.blk, r.off, next);
            return Spot(r.blk, r.off, next);
        }
    } else if (r.matched == depth - 2) {  // a new word: its sub-level holding the record
        uint8_t chunk[kEntryAreaSize];
        const int open = EncodeEmptyLevel(chunk, e.word.key, e.word.len) - 1;  // without its close
        if (open + e.size + 1 <= kEntryAreaSize) {
            std::memcpy(chunk + open, e.entry, size_t(e.size));
            chunk[open + e.size] = kClose;
            const uint32_t before = leaf.Version(r.blk);
            if (leaf.Insert(r.blk, r.off, chunk, open + e.size + 1)) {
                tails.Moved(r.blk, r.off, open + e.size + 1, before);
                const uint16_t off = uint16_t(r.off + open);
                return Spot(r.blk, off, uint16_t(off + e.size));
            }
        }
    }

    // A split, a new parent key, or levels to make: the tree's insert.
    leaf.Forget();
    const BlockDesc* d = GetBlock(f, r.blk);
    const uint32_t prev = d ? d->prev : 0;
    const Placed p = InsertPath(f, r.blk, r.off, *e.abs, r.matched, e.value, e.vlen, false);
    if (Damaged(p.result)) return {p.result};
    if (!p.result.ok()) return {};  // the record calls make room and try again
    tails.Dropped(r.blk, prev);     // the places the insert may have moved
    d = GetBlock(f, p.blk);
    Entry at, next;
    if (!d || !DecodeEntry(d->entries, d->used, p.off, &at)) return {};
    if (noteEnds && DecodeEntry(d->entries, d->used, at.nextOffset, &next) &&
        next.state == kEntryClose)
        tails.Note(*e.level, rec.key, rec.len, p.blk, p.off, at.nextOffset);
    return Spot(p.blk, p.off, at.nextOffset);
}

}  // namespace engine
