// Placing one index entry where a search for its path stopped.
#include "index/index_place.h"

#include <cstring>

namespace engine {

namespace {

IndexSpot Spot(uint32_t blk, uint16_t off, uint16_t next) {
    return {{}, true, blk, off, next};
}

// Where the tree's insert puts an entry at (blk, off): before a leaf's first
// own entry means at the end of the leaf before (a search for a key past the
// last of a level that closes at the start of the next leaf stops there, as
// every new word at the end of a field's index does while it is built).
// False where the place stays.
bool EndOfLeafBefore(FileRecord* f, uint32_t blk, uint16_t off, uint32_t* to, uint16_t* at) {
    if (blk == 1) return false;
    const BlockDesc* d = GetBlock(f, blk);
    if (!d || d->level != 0 || off != d->first || !d->prev) return false;
    const uint32_t prev = d->prev;
    const BlockDesc* b = GetBlock(f, prev);
    if (!b || b->level != 0 || b->used > kEntryAreaSize) return false;
    *to = prev;
    *at = uint16_t(b->used + 1);
    return true;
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
    uint32_t blk = r.blk;
    uint16_t pos = r.off;
    // Moved to the leaf before: the close that follows lies in another leaf.
    const bool moved = EndOfLeafBefore(f, r.blk, r.off, &blk, &pos);
    if (r.matched == depth - 1) {  // the word's sub-level is there
        const BlockDesc* d = noteEnds && !moved ? GetBlock(f, blk) : nullptr;
        Entry at;
        const bool atClose =
            d && DecodeEntry(d->entries, d->used, pos, &at) && at.state == kEntryClose;
        const uint32_t before = leaf.Version(blk);
        if (leaf.Insert(blk, pos, e.entry, e.size)) {
            tails.Moved(blk, pos, e.size, before);
            const uint16_t next = uint16_t(pos + e.size);
            if (atClose) tails.Note(*e.level, rec.key, rec.len, blk, pos, next);
            return Spot(blk, pos, next);
        }
    } else if (r.matched == depth - 2) {  // a new word: its sub-level holding the record
        uint8_t chunk[kEntryAreaSize];
        const int open = EncodeEmptyLevel(chunk, e.word.key, e.word.len) - 1;  // without its close
        if (open + e.size + 1 <= kEntryAreaSize) {
            std::memcpy(chunk + open, e.entry, size_t(e.size));
            chunk[open + e.size] = kClose;
            const uint32_t before = leaf.Version(blk);
            if (leaf.Insert(blk, pos, chunk, open + e.size + 1)) {
                tails.Moved(blk, pos, open + e.size + 1, before);
                const uint16_t off = uint16_t(pos + open);
                return Spot(blk, off, uint16_t(off + e.size));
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
