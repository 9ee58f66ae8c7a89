// Parent index entries, named as tree.h tells (FirstPath).
#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <string_view>

#include "cache/kept_blocks.h"
#include "tree/tree.h"

namespace engine::tree {
namespace {

constexpr int kMaxRekeyDepth = 4;

// Deletes the entry of the level above that names blk, wherever it is.
Result RemoveByScan(FileRecord* f, int level, uint32_t blk) {
    // At most as many blocks as the file has: a chain that loops ends.
    for (uint32_t b = FirstBlockOfLevel(f, level + 1), hops = GetBlock(f, 1)->next; b && hops;
         --hops) {
        BlockDesc* d = GetBlock(f, b);
        if (!d) return kErrDeletePath;
        Entry e;
        for (uint16_t off = d->first; off <= d->used; off = uint16_t(off + Size(e))) {
            if (!DecodeEntry(d->entries, d->used, off, &e)) return kErrDeletePath;
            if (ChildOf(d->entries, e) == blk) {
                Path path = ContextPath(f, b, off);
                d = GetBlock(f, b);
                DecodeEntry(d->entries, d->used, off, &e);
                AddSegment(&path, e.key, e.keyLength);
                return DeleteExtent(f, level + 1, path);
            }
        }
        b = NextInChain(f, b);
    }
    return {};
}

// Of two blocks that one index path names, the one that holds nothing but
// the opens of levels (it ends right after them) that the other, the next
// block, restates as its context prefix: its name ends in the empty key,
// which the next block's first entry may carry too. 0 when neither is.
uint32_t RedundantOf(FileRecord* f, uint32_t x, uint32_t y) {
    for (const auto& [a, b] : {std::pair{x, y}, std::pair{y, x}}) {
        const BlockDesc* da = GetBlock(f, a);
        if (!da || da->next != b || !da->prev || da->level < 0) continue;
        const uint16_t used = da->used;
        const int16_t level = da->level;
        uint8_t bytes[kEntryAreaSize];
        std::memcpy(bytes, da->entries, used);
        const BlockDesc* db = GetBlock(f, b);
        if (db && db->level == level && db->prev == a && db->first == used + 1 &&
            std::memcmp(db->entries, bytes, used) == 0)
            return a;
    }
    return 0;
}

}  // namespace

bool InPathRegion(const BlockDesc* d, uint16_t p) {
    if (p <= d->first) return true;
    // Read in place (every insert asks): v.next + 1 is the 1-based offset
    // after the entry.
    EntryView v;
    if (d->first < 1 || !ViewEntry(d->entries, d->used, d->first - 1u, &v)) return true;
    if (v.state != kEntrySubLevel) return false;
    for (uint32_t off = v.next + 1;; off = v.next + 1) {
        if (p <= off) return true;
        if (off > d->used || !ViewEntry(d->entries, d->used, off - 1, &v)) return false;
        // After the last open, the entry that follows it decides the segment.
        if (v.state != kEntrySubLevel || v.keyLength != 1 || v.key[0] != 0)
            return v.state == kEntrySubLevel && p <= v.next + 1;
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

namespace {

// Index entries written or found lately, one for each level and catalogue
// level (the first segment of their paths; a newer place takes the slot of
// an older one). Blocks made one after another by splits (a load in key
// order) are named one after another in the level above, and deletes in key
// order rename or take out the names of blocks one after another: the
// search for the next name starts at the place kept for its level and
// catalogue level instead of at the root, while the index block's bytes
// stand (its descriptor's version unchanged): the entry at the place is
// then still the one kept, with the path kept.
struct ParentPlace {
    const FileRecord* file = nullptr;
    uint32_t fileNumber = 0;
    int level = 0;  // the level of the index entry
    KeptBlock block;
    uint16_t off = 0;
    Path path;
};
constexpr size_t kParentPlaces = 64;  // a power of two
std::array<ParentPlace, kParentPlaces> parentPlaces;

ParentPlace& ParentPlaceFor(int level, const Path& path) {
    const size_t first = path.empty() ? 0 : std::min<size_t>(path.size(), 1u + uint8_t(path[0]));
    const size_t h = std::hash<std::string_view>()(std::string_view(path.data(), first));
    return parentPlaces[(h + size_t(level) * 0x9E3779B9u) & (kParentPlaces - 1)];
}

}  // namespace

void NoteParentPlace(FileRecord* f, int level, uint32_t blk, uint16_t off, const Path& path) {
    ParentPlace& p = ParentPlaceFor(level, path);
    p.file = f;
    p.fileNumber = f->fileNumber;
    p.level = level;
    p.block.Keep(GetBlock(f, blk));
    p.off = off;
    p.path = path;
}

Found SearchParentLevel(FileRecord* f, int level, const Path& path) {
    const ParentPlace& p = ParentPlaceFor(level, path);
    if (p.file == f && p.fileNumber == f->fileNumber && p.level == level) {
        const BlockDesc* d = p.block.Get();
        Found r;
        if (d && d->file == f && d->level == level &&
            SearchInBlock(f, d->block, p.off, p.path, path, &r) && r.result.ok())
            return r;
    }
    return Search(f, level, path);
}

Result InsertParent(FileRecord* f, uint32_t blk, int depth) {
    return InsertParent(f, blk, nullptr, depth);
}

Result InsertParent(FileRecord* f, uint32_t blk, const Path* firstPath, int depth) {
    if (blk == 1 || depth > kMaxRekeyDepth) return {};
    BlockDesc* d = GetBlock(f, blk);
    if (!d) return kErrPutPath;
    if (d->used < d->first || d->level < 0) return {};  // empty, or freed
    const int level = d->level;
    QX_ASSERT(!firstPath || *firstPath == FirstPath(f, blk));
    const Path path = firstPath ? *firstPath : FirstPath(f, blk);
    const Found r = SearchParentLevel(f, level + 1, path);
    if (!r.result.ok()) return kErrPutPath;
    if (r.found) {
        // The path is named already: it now leads to this block. (An open
        // entry of that name leaves the block to be reached along the chain.)
        // When it names another block, one of the two holds only opens that
        // the other restates: that one goes, the other keeps the name.
        BlockDesc* i = GetBlock(f, r.blk);
        Entry e;
        if (!DecodeEntry(i->entries, i->used, r.off, &e)) return {};
        const uint32_t other = ChildOf(i->entries, e);
        if (!other) return {};
        const uint32_t gone = other != blk ? RedundantOf(f, blk, other) : 0;
        const uint32_t kept = gone == blk ? other : blk;
        i = GetBlock(f, r.blk);
        Put32(i->entries + e.valueOffset - 1, kept);
        MarkDirty(i);
        if (gone) {
            // The opens become the kept block's own entries (its prefix holds
            // their bytes already); its name stays the one found.
            const uint16_t first = GetBlock(f, gone)->first;
            BlockDesc* k = GetBlock(f, kept);
            k->first = first;
            MarkDirty(k);
            FreeBlock(f, gone);
            ++f->treeChanges;
        }
        return {};
    }
    if (r.blocked) {
        // A plain index entry stands where the path needs a sub-level (a
        // block that began with a sub-level whose first entry is now a
        // sub-level named 00): take it out and name its block again after.
        BlockDesc* i = GetBlock(f, r.blk);
        Entry e;
        const uint32_t other =
            DecodeEntry(i->entries, i->used, r.off, &e) ? ChildOf(i->entries, e) : 0;
        Result res = DeleteExtent(f, level + 1, PathPrefix(path, r.matched));
        if (!res.ok()) return res;
        res = InsertParent(f, blk, depth + 1);
        if (other && other != blk) static_cast<void>(InsertParent(f, other, depth + 1));
        return res;
    }
    uint8_t value[4];
    Put32(value, blk);
    const Placed at = InsertPath(f, r.blk, r.off, path, r.matched, value, 4, false);
    if (at.result.ok()) {
        // Kept only when the entry is where the insert says it went.
        BlockDesc* i = GetBlock(f, at.blk);
        Entry e;
        if (i && i->level == level + 1 && DecodeEntry(i->entries, i->used, at.off, &e) &&
            ChildOf(i->entries, e) == blk)
            NoteParentPlace(f, level + 1, at.blk, at.off, path);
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
    for (uint32_t b = FirstBlockOfLevel(f, level + 1), hops = GetBlock(f, 1)->next; b && hops;
         --hops, b = NextInChain(f, b)) {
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

Result RemoveParent(FileRecord* f, int level, uint32_t blk, const Path& oldPath) {
    if (blk == 1) return {};
    return RemoveParentAt(f, level, blk, oldPath, Search(f, level + 1, oldPath));
}

Result RemoveParentAt(FileRecord* f, int level, uint32_t blk, const Path& oldPath, const Found& r) {
    if (blk == 1) return {};
    if (!r.result.ok()) return kErrDeletePath;
    if (r.found) {
        BlockDesc* i = GetBlock(f, r.blk);
        Entry e;
        if (DecodeEntry(i->entries, i->used, r.off, &e) && ChildOf(i->entries, e) == blk)
            return DeleteExtentAt(f, level + 1, oldPath, r);
    }
    return RemoveByScan(f, level, blk);
}

namespace {

// Whether the entry at 1-based offset `at` of the block is the first of its
// level there: the entry before it opens the level, or there is none.
bool FirstOfLevelInBlock(const BlockDesc* d, uint16_t at) {
    EntryGlance g;
    uint8_t before = kClose;  // no entry before: as after an open
    bool any = false;
    for (uint32_t p = 0; p + 1 < at; p = g.next) {
        if (!GlanceEntry(d->entries, d->used, p, &g)) return true;  // undecodable: no claim
        before = g.kind;
        any = true;
    }
    return !any || before > kClose;
}

}  // namespace

bool renameParentsInPlace = true;

bool RenameParentInPlace(FileRecord* f, int level, uint32_t blk, const Found& at,
                         const Path& oldPath, const Path& newPath) {
    if (!renameParentsInPlace || !at.result.ok() || !at.found) return false;
    // The old name's entries from its last segment on go; the new name
    // shares the segments before it and sorts after it there.
    const auto olds = SplitPath(oldPath), news = SplitPath(newPath);
    const size_t m = olds.size();
    if (m == 0 || news.size() < m) return false;
    for (size_t s = 0; s < m; ++s) {
        const int c = CompareSegment(news[s].key, news[s].len, olds[s].key, olds[s].len);
        if (s + 1 < m ? c != 0 : c <= 0) return false;
    }
    // The new entries: opens of the levels below, the one that names blk,
    // and their closes.
    uint8_t bytes[kEntryAreaSize];
    int size = 0;
    for (size_t s = m - 1; s + 1 < news.size(); ++s) {
        if (news[s].len < 1 || news[s].len > kMaxLevelKey) return false;
        size += EncodeEmptyLevel(bytes + size, news[s].key, news[s].len) - 1;
    }
    const int valueAt = size;
    if (news.back().len > kMaxKey) return false;  // also the beyond-all segment
    uint8_t value[4];
    Put32(value, blk);
    size += EncodeValueEntry(bytes + size, news.back().key, news.back().len, value, 4);
    for (size_t s = m; s < news.size(); ++s) bytes[size++] = kClose;
    // The old entries, all in this block: opens down to the one entry that
    // names blk, then their closes.
    BlockDesc* i = GetBlock(f, at.blk);
    if (!i) return false;
    const uint8_t* area = i->entries;
    EntryGlance g;
    uint32_t p = at.off - 1u;
    int depth = 0;
    for (;; p = g.next, ++depth) {
        if (!GlanceEntry(area, i->used, p, &g)) return false;
        if (g.kind <= kClose) break;
    }
    if (g.kind >= 0x80 || g.valueLength != 4 || Get32(area + g.next - 4) != blk) return false;
    for (p = g.next; depth > 0; --depth, p = g.next)
        if (!GlanceEntry(area, i->used, p, &g) || g.kind != kClose) return false;
    const auto after = uint16_t(p + 1);
    // Taken out, the entries would re-key their index block when they are
    // among those that name that block, and take their level with them when
    // they were all it held; put in, the new ones must land where the old
    // ones stood and fit there.
    if (at.blk != 1 && InPathRegion(i, at.off)) return false;
    // Past the block's end, the next block may hold the new name's level
    // already (it begins inside it): a new sub-level goes there.
    if (after > i->used && news.size() > m) return false;
    Entry n{};
    if (after <= i->used) {
        if (!DecodeEntry(area, i->used, after, &n)) return false;
        if (n.state != kEntryClose &&
            CompareSegment(news[m - 1].key, news[m - 1].len, n.key, n.keyLength) >= 0)
            return false;
    }
    if ((after > i->used || n.state == kEntryClose) && FirstOfLevelInBlock(i, at.off)) return false;
    const int old = after - at.off;
    if (i->used - old + size > kEntryAreaSize) return false;
    // What deleting the old entries and putting in the new ones leave: the
    // bytes after them moved, the area past the entries zero.
    const auto used = uint16_t(i->used - old + size);
    std::memmove(i->entries + at.off - 1 + size, i->entries + after - 1,
                 size_t(i->used + 1 - after));
    std::memcpy(i->entries + at.off - 1, bytes, size_t(size));
    if (used < i->used) std::memset(i->entries + used, 0, size_t(i->used - used));
    i->used = used;
    MarkDirty(i);
    f->treeChanges += uint32_t(1 + news.size() - m + 1);  // the delete, then each entry put
    NoteParentPlace(f, level + 1, at.blk, uint16_t(at.off + valueAt), newPath);
    return true;
}

Result Rekeys::Apply() {
    Result worst;
    for (const auto& [blk, old] : blocks) {
        BlockDesc* d = GetBlock(f, blk);
        if (!d || d->level < 0 || d->used < d->first) continue;
        const int level = d->level;
        const Path now = FirstPath(f, blk);
        if (now == old) continue;
        const Found at = Search(f, level + 1, old);
        // Only an entry that names the block itself is taken out here.
        if (at.state != kEntrySubLevel && RenameParentInPlace(f, level, blk, at, old, now))
            continue;
        Result r = RemoveParentAt(f, level, blk, old, at);
        if (r.ok()) r = InsertParent(f, blk, &now);
        if (!r.ok() && worst.ok()) worst = r;
    }
    blocks.clear();
    return worst;
}

}  // namespace engine::tree
