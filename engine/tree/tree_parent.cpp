// Parent index entries, named as tree.h tells (FirstPath).
#include "tree/tree.h"

namespace engine::tree {
namespace {

constexpr int kMaxRekeyDepth = 4;

// Deletes the entry of the level above that names blk, wherever it is.
EditResult RemoveByScan(FileRecord* f, int level, uint32_t blk) {
    for (uint32_t b = FirstBlockOfLevel(f, level + 1); b;) {
        BlockDesc* d = GetBlock(f, b);
        if (!d) return EditResult::kDamaged;
        Entry e;
        for (uint16_t off = d->first; off <= d->used; off = uint16_t(off + Size(e))) {
            if (!DecodeEntry(d->entries, d->used, off, &e)) return EditResult::kDamaged;
            if (ChildOf(d->entries, e) == blk) {
                Path path = ContextPath(f, b, off);
                d = GetBlock(f, b);
                DecodeEntry(d->entries, d->used, off, &e);
                AddSegment(&path, e.key, e.keyLength);
                return DeleteExtent(f, level + 1, path);
            }
        }
        b = b == 1 ? 0 : GetBlock(f, b)->next;
    }
    return EditResult::kOk;
}

}  // namespace

bool InPathRegion(const BlockDesc* d, uint16_t p) {
    if (p <= d->first) return true;
    Entry e;
    if (!DecodeEntry(d->entries, d->used, d->first, &e)) return true;
    if (e.state != kEntrySubLevel) return false;
    for (uint16_t off = e.nextOffset;; off = e.nextOffset) {
        if (p <= off) return true;
        if (off > d->used || !DecodeEntry(d->entries, d->used, off, &e)) return false;
        if (e.state != kEntrySubLevel || e.keyLength != 1 || e.key[0] != 0) return false;
    }
}

void Rekeys::Watch(uint32_t blk, uint16_t p) {
    if (blk <= 1) return;
    for (const auto& w : blocks)
        if (w.first == blk) return;
    BlockDesc* d = GetBlock(f, blk);
    if (!d || d->level < 0 || d->used < d->first || !InPathRegion(d, p)) return;
    blocks.push_back({blk, FirstPath(f, blk)});
}

EditResult Rekeys::Apply() {
    EditResult worst = EditResult::kOk;
    for (const auto& [blk, old] : blocks) {
        BlockDesc* d = GetBlock(f, blk);
        if (!d || d->level < 0 || d->used < d->first) continue;
        const int level = d->level;
        if (FirstPath(f, blk) == old) continue;
        EditResult r = RemoveParent(f, level, blk, old);
        if (r == EditResult::kOk) r = InsertParent(f, blk);
        if (r != EditResult::kOk && worst == EditResult::kOk) worst = r;
    }
    blocks.clear();
    return worst;
}

namespace {

// The index entry written last by InsertParent. Blocks made one after
// another by splits (a load in key order) are named one after another in
// the level above: the search for the next name starts at this entry
// instead of at the root, while no block above the leaves has changed since.
struct LastParent {
    const FileRecord* file = nullptr;
    uint32_t fileNumber = 0;
    int level = 0;  // the level of the index entry
    uint32_t blk = 0;
    uint16_t off = 0;
    Path path;
    uint32_t edits = 0;  // upperLevelEdits when it was written
};
LastParent lastParent;

Found SearchParentLevel(FileRecord* f, int level, const Path& path) {
    const LastParent& h = lastParent;
    if (h.file == f && h.fileNumber == f->fileNumber && h.level == level &&
        h.edits == upperLevelEdits) {
        const BlockDesc* d = GetBlock(f, h.blk);
        Found r;
        if (d && d->level == level && SearchInBlock(f, h.blk, h.off, h.path, path, &r)) return r;
    }
    return Search(f, level, path);
}

}  // namespace

EditResult InsertParent(FileRecord* f, uint32_t blk, int depth) {
    if (blk == 1 || depth > kMaxRekeyDepth) return EditResult::kOk;
    BlockDesc* d = GetBlock(f, blk);
    if (!d) return EditResult::kDamaged;
    if (d->used < d->first) return EditResult::kOk;
    const int level = d->level;
    const Path path = FirstPath(f, blk);
    const Found r = SearchParentLevel(f, level + 1, path);
    if (!r.ok) return EditResult::kDamaged;
    if (r.found) {
        // The path is named already: it now leads to this block. (An open
        // entry of that name leaves the block to be reached along the chain.)
        BlockDesc* i = GetBlock(f, r.blk);
        Entry e;
        if (DecodeEntry(i->entries, i->used, r.off, &e) && ChildOf(i->entries, e)) {
            Put32(i->entries + e.valueOffset - 1, blk);
            MarkDirty(i);
        }
        return EditResult::kOk;
    }
    if (r.blocked) {
        // A plain index entry stands where the path needs a sub-level (a
        // block that began with a sub-level whose first entry is now a
        // sub-level named 00): take it out and name its block again after.
        BlockDesc* i = GetBlock(f, r.blk);
        Entry e;
        const uint32_t other =
            DecodeEntry(i->entries, i->used, r.off, &e) ? ChildOf(i->entries, e) : 0;
        EditResult res = DeleteExtent(f, level + 1, PathPrefix(path, r.matched));
        if (res != EditResult::kOk) return res;
        res = InsertParent(f, blk, depth + 1);
        if (other && other != blk) InsertParent(f, other, depth + 1);
        return res;
    }
    uint8_t value[4];
    Put32(value, blk);
    const Placed at = InsertPath(f, r.blk, r.off, path, r.matched, value, 4, false);
    if (at.result == EditResult::kOk) {
        // Kept only when the entry is where the insert says it went.
        BlockDesc* i = GetBlock(f, at.blk);
        Entry e;
        if (i && i->level == level + 1 && DecodeEntry(i->entries, i->used, at.off, &e) &&
            ChildOf(i->entries, e) == blk)
            lastParent = {f, f->fileNumber, level + 1, at.blk, at.off, path, upperLevelEdits};
    }
    return at.result;
}

bool FindParentEntry(FileRecord* f, int level, uint32_t blk, uint32_t* at, uint16_t* valueOff) {
    const Found r = Search(f, level + 1, FirstPath(f, blk));
    Entry e;
    if (r.found) {
        BlockDesc* i = GetBlock(f, r.blk);
        if (DecodeEntry(i->entries, i->used, r.off, &e) && ChildOf(i->entries, e) == blk) {
            *at = r.blk;
            *valueOff = e.valueOffset;
            return true;
        }
    }
    for (uint32_t b = FirstBlockOfLevel(f, level + 1); b; b = b == 1 ? 0 : GetBlock(f, b)->next) {
        BlockDesc* d = GetBlock(f, b);
        for (uint16_t off = d->first; off <= d->used; off = uint16_t(off + Size(e))) {
            if (!DecodeEntry(d->entries, d->used, off, &e)) return false;
            if (ChildOf(d->entries, e) == blk) {
                *at = b;
                *valueOff = e.valueOffset;
                return true;
            }
        }
    }
    return false;
}

EditResult RemoveParent(FileRecord* f, int level, uint32_t blk, const Path& oldPath) {
    if (blk == 1) return EditResult::kOk;
    const Found r = Search(f, level + 1, oldPath);
    if (!r.ok) return EditResult::kDamaged;
    if (r.found) {
        BlockDesc* i = GetBlock(f, r.blk);
        Entry e;
        if (DecodeEntry(i->entries, i->used, r.off, &e) && ChildOf(i->entries, e) == blk)
            return DeleteExtent(f, level + 1, oldPath);
    }
    return RemoveByScan(f, level, blk);
}

}  // namespace engine::tree
