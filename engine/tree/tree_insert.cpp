// Inserting entries: the placement at a block's start, block splits with
// their context prefixes, the split placement rule, and root growth.
#include <algorithm>
#include <cstring>

#include "tree/tree.h"

namespace engine::tree {
namespace {

// What one insert changed besides the bytes: blocks made by splits (they get
// parent entries at the end) and blocks whose first entry changed.
struct Edit {
    FileRecord* f;
    std::vector<uint32_t> newBlocks;
    Rekeys rekeys;  // blocks written to, with the paths their parents had
};

uint32_t NewBlock(FileRecord* f) {
    uint32_t n = 0;
    return AllocateBlock(f, &n) ? n : 0;
}

void ZeroTail(BlockDesc* d) {
    std::memset(d->entries + d->used, 0, size_t(kEntryAreaSize - d->used));
}

bool IsNew(const Edit& ed, uint32_t blk) {
    return std::find(ed.newBlocks.begin(), ed.newBlocks.end(), blk) != ed.newBlocks.end();
}

// Moves the root's entries to a new block R and makes block 1 an index one
// level higher holding only the empty key that leads to R.
uint32_t GrowRoot(FileRecord* f) {
    const uint32_t r = NewBlock(f);
    if (!r) return 0;
    uint8_t bytes[kEntryAreaSize];
    BlockDesc* root = GetBlock(f, 1);
    const int16_t level = root->level;
    const uint16_t used = root->used, first = root->first;
    std::memcpy(bytes, root->entries, used);
    BlockDesc* d = GetBlock(f, r);
    d->level = level;
    d->prev = d->next = 0;
    d->first = first;
    d->used = used;
    std::memcpy(d->entries, bytes, used);
    ZeroTail(d);
    MarkDirty(d);
    root = GetBlock(f, 1);
    root->level = int16_t(level + 1);
    root->first = 1;
    const uint8_t entry[7] = {0x00, 0x04, 0, 0, 0, 0, kClose};
    std::memcpy(root->entries, entry, 7);
    Put32(root->entries + 2, r);
    root->used = 7;
    ZeroTail(root);
    MarkDirty(root);
    ++f->treeChanges;
    return r;
}

// Splits the block at p: the bytes from p on move to a new block chained
// after it, behind the open entries of the levels open at p. Splitting the
// root first moves its entries down (blk then names that block).
uint32_t Split(Edit& ed, uint32_t* blk, uint16_t p) {
    FileRecord* f = ed.f;
    if (*blk == 1) {
        const uint32_t r = GrowRoot(f);
        if (!r) return 0;
        *blk = r;
    } else if (!IsNew(ed, *blk)) {
        // The block's name may depend on what follows its first own entry.
        ed.rekeys.Watch(*blk, p);
    }
    std::string prefix;
    ContextPath(f, *blk, p, &prefix);
    const uint32_t n = NewBlock(f);
    if (!n) return 0;
    const BlockDesc* b = GetBlock(f, *blk);
    const int moved = b->used >= p ? b->used - p + 1 : 0;
    uint8_t bytes[kEntryAreaSize];
    std::memcpy(bytes, b->entries + p - 1, size_t(moved));
    BlockDesc* d = ChainNewBlock(f, *blk, uint16_t(p - 1), n);
    std::memcpy(d->entries, prefix.data(), prefix.size());
    std::memcpy(d->entries + prefix.size(), bytes, size_t(moved));
    d->first = uint16_t(prefix.size() + 1);
    d->used = uint16_t(prefix.size() + size_t(moved));
    ZeroTail(d);
    MarkDirty(d);
    ++f->treeChanges;
    ed.newBlocks.push_back(n);
    return n;
}

// Whether the entries of the block from q on are all sub-level opens. A block
// made of just those has no entry of its own to be named by: its path would
// end in the empty key, which the next block's first entry may carry too.
bool OnlyOpensFrom(FileRecord* f, uint32_t blk, uint16_t q) {
    BlockDesc* d = GetBlock(f, blk);
    Entry e;
    for (uint16_t off = q; off <= d->used; off = uint16_t(off + Size(e)))
        if (!DecodeEntry(d->entries, d->used, off, &e) || e.state != kEntrySubLevel) return false;
    return true;
}

uint16_t Room(FileRecord* f, uint32_t blk) {
    return uint16_t(kEntryAreaSize - GetBlock(f, blk)->used);
}

// Writes one entry of s bytes at (blk, p), splitting as needed. vsize is the
// entry's value part, which decides the half that takes it.
Placed InsertAt(Edit& ed, uint32_t blk, uint16_t p, const uint8_t* entry, int s, int vsize) {
    FileRecord* f = ed.f;
    Placed out;
    BlockDesc* d = GetBlock(f, blk);
    // Before a block's first own entry means at the end of the previous block.
    if (p == d->first && blk != 1 && d->prev) {
        blk = d->prev;
        p = uint16_t(GetBlock(f, blk)->used + 1);
    }
    if (Room(f, blk) < s) {
        // Before a close: first move what follows the close to a new block.
        d = GetBlock(f, blk);
        Entry e;
        if (p <= d->used && DecodeEntry(d->entries, d->used, p, &e) && e.state == kEntryClose &&
            p + Size(e) <= d->used && !OnlyOpensFrom(f, blk, uint16_t(p + Size(e)))) {
            if (!Split(ed, &blk, uint16_t(p + Size(e)))) return {kErrFileFull};
        }
        if (Room(f, blk) < s) {
            const uint32_t n = Split(ed, &blk, p);
            if (!n) return {kErrFileFull};
            const uint16_t oldUsed = GetBlock(f, blk)->used;
            const uint16_t newUsed = GetBlock(f, n)->used;
            // The new block keeps the entry when it would hold only opens without it.
            const bool onlyOpens = OnlyOpensFrom(f, n, GetBlock(f, n)->first);
            const bool old =
                !onlyOpens &&
                (vsize < kSmallValuePart ? newUsed >= oldUsed : kEntryAreaSize - oldUsed >= s);
            if (!old) blk = n, p = GetBlock(f, n)->first;
            for (int guard = 0; Room(f, blk) < s; ++guard) {
                if (guard == 2) return {kErrPutPath};
                const uint32_t n2 = Split(ed, &blk, p);
                if (!n2) return {kErrFileFull};
                if (Room(f, blk) < s) blk = n2, p = GetBlock(f, n2)->first;
            }
        }
    }
    if (!IsNew(ed, blk)) ed.rekeys.Watch(blk, p);
    d = GetBlock(f, blk);
    SpliceIn(f, d, p, entry, s, 1);
    out.blk = blk;
    out.off = p;
    return out;
}

// Parent entries for what the insert changed.
Result FinishEdit(Edit& ed) {
    Result worst;
    auto note = [&](Result r) {
        if (!r.ok() && worst.ok()) worst = r;
    };
    note(ed.rekeys.Apply());
    for (uint32_t n : ed.newBlocks) note(InsertParent(ed.f, n));
    return worst;
}

}  // namespace

BlockDesc* ChainNewBlock(FileRecord* f, uint32_t blk, uint16_t keep, uint32_t n) {
    BlockDesc* b = GetBlock(f, blk);
    const int16_t level = b->level;
    const uint32_t oldNext = b->next;
    b->used = keep;
    b->next = n;
    ZeroTail(b);
    MarkDirty(b);
    if (oldNext) {
        BlockDesc* x = GetBlock(f, oldNext);
        x->prev = n;
        MarkDirty(x);
    }
    BlockDesc* d = GetBlock(f, n);
    d->level = level;
    d->prev = blk;
    d->next = oldNext;
    return d;
}

bool InsertInPlace(FileRecord* f, uint32_t blk, uint16_t p, const uint8_t* bytes, int n,
                   int edits) {
    BlockDesc* d = GetBlock(f, blk);
    if (!d || d->used > kEntryAreaSize || d->first < 1 || p < 1 || p > d->used + 1) return false;
    if (p == d->first && blk != 1 && d->prev) return false;  // goes to the previous block
    if (kEntryAreaSize - d->used < n) return false;
    // Past the entries that name the block, later inserts are past them too.
    if (blk > 1 && d->level >= 0 && d->used >= d->first && InPathRegion(d, p)) return false;
    SpliceIn(f, d, p, bytes, n, edits);
    return true;
}

Placed InsertPath(FileRecord* f, uint32_t blk, uint16_t off, const Path& path, int from,
                  const uint8_t* value, int vlen, bool asLevel) {
    Edit ed{f, {}, Rekeys{f, {}}};
    const auto segs = SplitPath(path);
    Placed last;
    uint8_t entry[kEntryAreaSize];
    for (size_t i = size_t(from); i < segs.size(); ++i) {
        const Segment& seg = segs[i];
        const bool level = i + 1 < segs.size() || asLevel;
        int s, vsize;
        if (level) {
            s = EncodeEmptyLevel(entry, seg.key, seg.len);
            vsize = 1;
        } else {
            s = EncodeValueEntry(entry, seg.key, seg.len, value, vlen);
            vsize = ValuePartSize(vlen);
        }
        last = InsertAt(ed, blk, off, entry, s, vsize);
        if (!last.result.ok()) break;
        blk = last.blk;
        off = uint16_t(last.off + s - (level ? 1 : 0));  // inside a new sub-level
    }
    const Result parents = FinishEdit(ed);
    if (last.result.ok()) last.result = parents;
    return last;
}

}  // namespace engine::tree
