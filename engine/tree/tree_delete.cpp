// Deleting an entry with its whole sub-level, across as many blocks as it
// spans, and joining neighbouring leaves.
#include <cstring>

#include "tree/tree.h"

namespace engine::tree {
namespace {

void DeleteBytes(FileRecord* f, uint32_t blk, uint16_t from, uint16_t to) {
    BlockDesc* d = GetBlock(f, blk);
    const uint16_t end = uint16_t(d->used + 1);
    if (to > end) to = end;
    std::memmove(d->entries + from - 1, d->entries + to - 1, size_t(end - to));
    d->used = uint16_t(d->used - (to - from));
    std::memset(d->entries + d->used, 0, size_t(kEntryAreaSize - d->used));
    MarkDirty(d);
    ++f->treeChanges;
}

bool IsEmpty(FileRecord* f, uint32_t blk) {
    BlockDesc* d = GetBlock(f, blk);
    return d->used < d->first;
}

// An index level whose last entry went is taken out too.
void PruneEmptyLevel(FileRecord* f, int level, const Path& path) {
    if (level < 1 || SegmentCount(path) < 2) return;
    const Path parent = ParentOf(path);
    const Found q = Search(f, level, parent);
    if (!q.found || q.state != kEntrySubLevel) return;
    Walker w{f, q.blk, q.nextOff};
    if (w.Next() && w.e.state == kEntryClose) static_cast<void>(DeleteExtent(f, level, parent));
}

}  // namespace

Result DeleteExtent(FileRecord* f, int level, const Path& path, bool* found) {
    return DeleteExtentAt(f, level, path, Search(f, level, path), found);
}

Result DeleteExtentAt(FileRecord* f, int level, const Path& path, const Found& r, bool* found) {
    if (found) *found = false;
    if (!r.result.ok()) return kErrDeletePath;
    if (!r.found) return {};
    if (found) *found = true;
    const uint32_t b0 = r.blk;
    const uint16_t p0 = r.off;
    BlockDesc* d = GetBlock(f, b0);
    const bool wasFirst = b0 != 1 && p0 == d->first;
    Entry e;
    if (!DecodeEntry(d->entries, d->used, p0, &e)) return kErrDeletePath;
    Rekeys rekeys{f, {}};
    if (!wasFirst) rekeys.Watch(b0, p0);  // one that began with the entry is named anew below

    // The extent: up to and including the close of a sub-level.
    uint32_t bn = b0;
    uint16_t end = uint16_t(p0 + Size(e));
    if (e.state == kEntrySubLevel) {
        Walker w{f, b0, end};
        for (int depth = 1; depth > 0;) {
            if (!w.Next()) return kErrDeletePath;
            depth += w.e.state == kEntrySubLevel ? 1 : w.e.state == kEntryClose ? -1 : 0;
        }
        bn = w.entryBlk;
        end = w.off;
    }

    if (bn == b0) {
        DeleteBytes(f, b0, p0, end);
    } else {
        // In the last block the deletion starts at the prefix entry that
        // restates the deleted level.
        d = GetBlock(f, bn);
        uint16_t pn = 1;
        for (int skip = SegmentCount(path) - 1; skip > 0; --skip) {
            if (!DecodeEntry(d->entries, d->used, pn, &e) || e.state != kEntrySubLevel)
                return kErrDeletePath;
            pn = uint16_t(pn + Size(e));
        }
        if (pn >= d->first || end <= d->first) return kErrDeletePath;
        std::vector<uint32_t> middle;
        uint32_t b = NextInChain(f, b0);
        for (uint32_t hops = GetBlock(f, 1)->next; b && b != bn && hops; --hops) {
            middle.push_back(b);
            b = NextInChain(f, b);
        }
        if (b != bn) return kErrDeletePath;  // the chain does not lead there
        DeleteBytes(f, b0, p0, uint16_t(GetBlock(f, b0)->used + 1));
        for (uint32_t m : middle) FreeBlock(f, m);
        DeleteBytes(f, bn, pn, end);
        GetBlock(f, bn)->first = pn;
    }

    // A level that still has an entry where the deleted one began is not
    // empty: no search for its open entry below (leaf levels are never
    // taken out).
    bool levelKept = false;
    if (bn == b0 && level >= 1) {
        d = GetBlock(f, b0);
        levelKept = p0 <= d->used && DecodeEntry<false>(d->entries, d->used, p0, &e) &&
                    e.state != kEntryClose;
    }

    // A block whose first entry went whole, and that keeps others: its
    // parent entry is renamed where it stands when that can be done.
    Result res;
    auto above = [&] { return level < GetBlock(f, 1)->level; };  // asked only where needed
    if (wasFirst && bn == b0 && above() && !IsEmpty(f, b0)) {
        const Found at = SearchParentLevel(f, level + 1, path);
        const Path now = FirstPath(f, b0);
        if (!RenameParentInPlace(f, level, b0, at, path, now)) {
            res = DeleteExtentAt(f, level + 1, path, at);
            if (Result x = InsertParent(f, b0, &now); res.ok()) res = x;
        }
        if (!levelKept) PruneEmptyLevel(f, level, path);
        return res;
    }

    // Blocks that began inside the extent were named in the level above by
    // paths at or under it: take them all out, then name the survivors anew.
    if ((wasFirst || bn != b0) && above()) res = DeleteExtent(f, level + 1, path);
    if (wasFirst) {
        if (IsEmpty(f, b0)) {
            FreeBlock(f, b0);
        } else if (Result x = InsertParent(f, b0); res.ok()) {
            res = x;
        }
    }
    if (bn != b0) {
        if (IsEmpty(f, bn)) {
            FreeBlock(f, bn);
        } else if (Result x = InsertParent(f, bn); res.ok()) {
            res = x;
        }
    }
    if (Result x = rekeys.Apply(); res.ok()) res = x;
    if (!levelKept) PruneEmptyLevel(f, level, path);
    return res;
}

int SqueezeLeaves(FileRecord* f, bool (*poll)(void*), void* ctx) {
    int freed = 0;
    uint32_t t = 2;
    // Each step passes a block or frees one: at most as many as the file has.
    for (uint32_t hops = GetBlock(f, 1)->next; hops; --hops) {
        const uint32_t a = NextInChain(f, t);
        if (!a) break;
        if (poll && !poll(ctx)) break;
        BlockDesc* da = GetBlock(f, a);
        const int own = da->used - da->first + 1;
        if (kEntryAreaSize - GetBlock(f, t)->used < own) {
            t = a;
            continue;
        }
        const Path old = FirstPath(f, a);
        Rekeys rekeys{f, {}};
        rekeys.Watch(t, uint16_t(GetBlock(f, t)->used + 1));
        uint8_t bytes[kEntryAreaSize];
        da = GetBlock(f, a);
        std::memcpy(bytes, da->entries + da->first - 1, size_t(own));
        BlockDesc* dt = GetBlock(f, t);
        std::memcpy(dt->entries + dt->used, bytes, size_t(own));
        dt->used = uint16_t(dt->used + own);
        MarkDirty(dt);
        ++f->treeChanges;
        const int level = GetBlock(f, a)->level;
        FreeBlock(f, a);
        static_cast<void>(RemoveParent(f, level, a, old));
        static_cast<void>(rekeys.Apply());
        ++freed;
    }
    return freed;
}

}  // namespace engine::tree
