// The places where index word sub-levels end.
#include "index/index_tails.h"

#include <cstring>

#include "tree/entries.h"

namespace engine {

// One table serves one file at a time: asking for another file empties it, and so does a null f on
// every call. Both the record's address and its file number must match, so an address that now
// carries another number counts as another file.
IndexTails& IndexTails::Of(FileRecord* f) {
    static IndexTails tails;
    if (tails.file_ != f || !f || tails.fileNumber_ != f->fileNumber) {
        tails.Clear();
        tails.file_ = f;
        tails.fileNumber_ = f ? f->fileNumber : 0;
        tails.stamp_ = f ? f->treeChanges : 0;
    } else if (tails.stamp_ != f->treeChanges) {
        // The word ends hold by their leaves' versions; the next record's
        // place only while the tree stands as noted.
        tails.next_ = RecordPlace{};
        tails.stamp_ = f->treeChanges;
    }
    return tails;
}

// Raising gen_ kills every place and bucket at once without touching the tables, since a slot or
// bucket counts only while its gen equals gen_. gen 0 is kept for dead ones, hence the restart at
// 1.
void IndexTails::Clear() {
    next_ = RecordPlace{};
    if (++gen_ == 0) {  // after 2^32 clears: every slot and bucket made dead anew
        for (Tail& t : slots_) t.gen = 0;
        for (Bucket& b : buckets_) b.gen = 0;
        gen_ = 1;
    }
}

uint64_t IndexTails::HashOf(const std::string& level) {
    uint64_t h = 14695981039346656037u;  // FNV-1a
    // The cast matters where char is signed: a byte of 0x80 or more would be sign-extended and
    // would flip the high bits of h too.
    for (const char c : level) h = (h ^ static_cast<uint8_t>(c)) * 1099511628211u;
    return h;
}

uint16_t IndexTails::UsedOf(uint32_t blk) const {
    const BlockDesc* d = GetBlock(file_, blk);
    return d ? d->used : 0;
}

// Blocks share buckets by remainder: 5 and 16389 both fall in bucket 5. With `make` the newcomer
// takes the bucket over; without it the answer is null and nothing changes. Every live place stays
// listed in its block's bucket, which is how Moved and Dropped reach it.
IndexTails::Bucket* IndexTails::BucketOf(uint32_t blk, bool make) {
    if (buckets_.empty()) {
        if (!make) return nullptr;
        slots_.resize(kSlots);
        buckets_.resize(kBuckets);
    }
    Bucket& b = buckets_[blk % kBuckets];
    if (b.gen == gen_ && b.blk == blk) return &b;
    if (!make) return nullptr;
    if (b.gen == gen_)  // another block's places: they go
        for (int i = 0; i < b.count; ++i) slots_[b.slot[i]].gen = 0;
    b.gen = gen_;
    b.blk = blk;
    b.count = 0;
    return &b;
}

void IndexTails::Kill(uint32_t slot) {
    if (slots_.empty()) return;
    Tail& t = slots_[slot];
    if (!Live(t)) return;
    t.gen = 0;
    if (Bucket* b = BucketOf(t.blk, false)) {
        for (int i = 0; i < b->count; ++i) {
            if (b->slot[i] != slot) continue;
            // The last listed slot fills the gap, so the list stays dense but not in order.
            b->slot[i] = b->slot[--b->count];
            break;
        }
    }
}

bool IndexTails::Find(const std::string& level, const uint8_t* key, int klen, uint32_t* blk,
                      uint16_t* at) {
    if (slots_.empty()) return false;
    const uint64_t hash = HashOf(level);
    const uint32_t slot = uint32_t(hash % kSlots);
    Tail& t = slots_[slot];
    if (!Live(t) || t.hash != hash || t.level != level) return false;
    // A key at or below the last one belongs elsewhere in the sub-level; the place itself is still
    // right and is kept.
    if (CompareKeys(key, klen, t.last, t.lastLength) <= 0) return false;
    // The leaf's bytes must be as they were, and hold the last key with the
    // close right after it.
    const BlockDesc* d = t.kept.Get();
    Entry e;
    // The order counts: the second DecodeEntry overwrites e, so the last key's entry is checked in
    // full before the close is decoded.
    if (!d || d->file != file_ || d->block != t.blk || d->level != 0 || d->used != t.used ||
        !DecodeEntry(d->entries, d->used, t.lastAt, &e) || e.state != kEntryPlain ||
        e.nextOffset != t.at || e.keyLength != t.lastLength ||
        std::memcmp(e.key, t.last, e.keyLength) != 0 ||
        !DecodeEntry(d->entries, d->used, t.at, &e) || e.state != kEntryClose) {
        Kill(slot);
        return false;
    }
    *blk = t.blk;
    *at = t.at;
    return true;
}

// With 12 bytes written at 200, a place with lastAt 188 and at 200 becomes 188 and 212. Its key no
// longer ends where the close starts, so Find refuses it until Note records the new last key.
void IndexTails::Moved(uint32_t blk, uint16_t p, int s, uint32_t before) {
    if (!next_.records.empty() && next_.blk == blk) {
        if (next_.off >= p) next_.off = uint16_t(next_.off + s);
        next_.used = UsedOf(blk);
    }
    Bucket* b = BucketOf(blk, false);
    if (!b || b->count == 0) return;
    const BlockDesc* d = GetBlock(file_, blk);
    if (!d) return;
    KeptBlock now;
    now.Keep(d);
    for (int i = 0; i < b->count; ++i) {
        Tail& t = slots_[b->slot[i]];
        // A place the leaf had outrun before this write stays outrun.
        if (!Live(t) || t.blk != blk || t.kept.index != now.index || t.kept.version != before)
            continue;
        if (t.lastAt >= p) t.lastAt = uint16_t(t.lastAt + s);
        if (t.at >= p) t.at = uint16_t(t.at + s);
        t.used = d->used;
        t.kept = now;
    }
}

// An insert through the tree may shift entries between these blocks, so offsets can't be adjusted
// as in Moved. A block number that comes twice does no harm: its list is already empty.
void IndexTails::Dropped(uint32_t blk, uint32_t prev) {
    for (const uint32_t n : {blk, prev, uint32_t{1}}) {
        if (next_.blk == n) next_ = RecordPlace{};
        Bucket* b = BucketOf(n, false);
        if (!b) continue;
        for (int i = 0; i < b->count; ++i) slots_[b->slot[i]].gen = 0;
        b->count = 0;
    }
}

void IndexTails::Note(const std::string& level, const uint8_t* key, int klen, uint32_t blk,
                      uint16_t lastAt, uint16_t at) {
    const uint64_t hash = HashOf(level);
    const uint32_t slot = uint32_t(hash % kSlots);
    // This comes before the length check, so a key too long to keep still removes the level's old
    // place, which would name the wrong last key.
    Kill(slot);  // an older place of this level, or of another one with the same slot
    if (klen > kKeyRoom) return;
    Bucket* b = BucketOf(blk, true);
    if (b->count == kPerBlock) Kill(b->slot[0]);  // the block's oldest place makes room
    Tail& t = slots_[slot];
    t.gen = gen_;
    t.blk = blk;
    t.hash = hash;
    t.level = level;
    t.lastAt = lastAt;
    t.at = at;
    const BlockDesc* d = GetBlock(file_, blk);
    t.used = d ? d->used : 0;
    t.lastLength = uint8_t(klen);
    std::memcpy(t.last, key, size_t(klen));
    t.kept.Keep(d);
    b->slot[b->count++] = slot;
}

// To be called after the tree's change count has moved through noted writes; otherwise the next Of
// drops the next record's place.
void IndexTails::Stamp() {
    if (file_) stamp_ = file_->treeChanges;
}

bool IndexTails::NextRecord(const std::string& records, const uint8_t* key, int klen, uint32_t* blk,
                            uint16_t* off) {
    if (next_.records.empty() || next_.records != records) return false;
    const BlockDesc* d = GetBlock(file_, next_.blk);
    if (!d || d->level != 0 || d->used != next_.used) return false;
    // Works on copies, so a failed try leaves the noted place as it was.
    uint32_t b = next_.blk;
    uint16_t o = next_.off;
    if (o > d->used) {  // the level's next block, from its first own entry
        if (b == 1 || !d->next) return false;
        b = d->next;
        d = GetBlock(file_, b);
        if (!d || d->level != 0) return false;
        o = d->first;
    }
    Entry e;
    // The entry found must open exactly the wanted record: if 8 is asked for and 9 comes next, the
    // answer is false.
    if (!DecodeEntry(d->entries, d->used, o, &e) || e.state != kEntrySubLevel ||
        e.keyLength != klen || std::memcmp(e.key, key, size_t(klen)) != 0)
        return false;
    *blk = b;
    *off = o;
    return true;
}

void IndexTails::NoteRecord(const std::string& records, uint32_t blk, uint16_t off) {
    next_.records = records;
    next_.blk = blk;
    next_.off = off;
    // NextRecord refuses the place once the block's used bytes differ from this; Moved renews it
    // along with the offset.
    next_.used = UsedOf(blk);
}

}  // namespace engine
