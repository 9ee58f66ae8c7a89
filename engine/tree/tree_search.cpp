// Walking a level's chain, searching a path from the root down to a level,
// and the paths of positions (context prefixes, first entries of blocks).
#include <algorithm>
#include <cstring>

#include "tree/index_tables.h"
#include "tree/tree.h"

namespace engine::tree {

BlockDesc* Walker::Desc(uint32_t n) {
    if (desc && descBlk == n && seen == blockRebinds && desc->file == f) return desc;
    desc = GetBlock(f, n);
    descBlk = n;
    seen = blockRebinds;
    return desc;
}

bool Walker::Next() {
    return Advance<true>();
}

bool Walker::Step() {
    return Advance<false>();
}

constexpr uint32_t kBlocksBeforeCount = 64;

template <bool kWithKey>
bool Walker::Advance() {
    // A level never ends without its close, so the end of the chain (or a
    // block that does not decode) means the tree is damaged.
    for (int hops = 0; hops < 1 << 20; ++hops) {
        BlockDesc* d = Desc(blk);
        if (!d || d->used > kEntryAreaSize || d->first < 1) break;
        if (off > d->used) {
            if (!d->next || blk == 1) break;  // the root's next field counts blocks
            const uint32_t from = blk;
            blk = d->next;
            // More blocks than the file has: the chain loops. (The count is
            // read only once a walk has gone far: most stay in a block or two.)
            if (++entered > kBlocksBeforeCount) {
                if (!blockCount) blockCount = GetBlock(f, 1)->next;
                if (entered > blockCount) break;
            }
            BlockDesc* n = Desc(blk);
            // A next block that does not point back is no part of the
            // chain: the chain loops or a block was copied over another.
            if (!n || n->prev != from) break;
            off = n->first;
            continue;
        }
        level = d->level;
        if (!DecodeEntry<kWithKey>(d->entries, d->used, off, &e)) break;
        entryBlk = blk;
        off = uint16_t(off + Size(e));
        return true;
    }
    damaged = true;
    return false;
}

void Walker::Pass() {
    if (level > 0 && e.state == kEntryPlain && e.valueLength == 4) {
        BlockDesc* d = Desc(entryBlk);
        childBefore = ChildOf(d->entries, e);
    }
}

bool Walker::SkipLevel() {
    for (int depth = 1; depth > 0;) {
        if (!Step()) return false;
        if (e.state == kEntrySubLevel) {
            ++depth;
        } else if (e.state == kEntryClose) {
            --depth;
        } else {
            Pass();
        }
    }
    return true;
}

namespace {

// Steps over the entries inside sub-levels being passed (*depth open, at
// least one) up to the close that leaves the last of them, by kind and size
// only; index entries passed note their child. Returns the position
// reached: just after that close, or, with levels still open, the end of
// the block's entries or an entry that does not lie whole within them
// (where ViewEntry fails too). The checks are those of GlanceEntry, which
// reads the rare long form.
template <bool kIndex>
[[gnu::always_inline]] inline uint32_t StepInside(const uint8_t* area, uint32_t used, uint32_t at,
                                                  int* depth, uint32_t* child) {
    int dep = *depth;
    while (at < used) {
        const uint32_t kind = area[at];
        if (kind == kLongPrefix) [[unlikely]] {
            EntryGlance g;
            if (!GlanceEntry(area, used, at, &g)) break;
            if (g.kind >= kClose)
                dep += g.kind == kClose ? -1 : 1;
            else if (kIndex && g.valueLength == 4)
                *child = Get32(area + g.next - 4);
            at = g.next;
        } else if (kind >= 0x80) {  // a key alone, an open or a close
            const uint32_t next = at + 1 + (kind & 0x3F);
            if (next > used) break;
            at = next;
            if (kind >= kClose) dep += kind == kClose ? -1 : 1;
        } else {  // a value after the key (none in the kind of the one-byte form)
            const uint32_t lengthAt = at + 1 + (kind < 0x40 ? kind : 0);
            if (lengthAt >= used) break;
            const uint32_t vlen = area[lengthAt], next = lengthAt + 1 + vlen;
            if (next > used) break;
            if (kIndex && vlen == 4) *child = Get32(area + lengthAt + 1);
            at = next;
        }
        if (dep == 0) break;
    }
    *depth = dep;
    return at;
}

// Key order of CompareSegment for an entry's key (never beyond-all): eight
// bytes at a time while both have them (the index words run long and share
// their first bytes), then byte by byte.
[[gnu::always_inline]] inline int CompareKey(const uint8_t* a, uint32_t na, const uint8_t* b,
                                             uint32_t nb) {
    const uint32_t n = na < nb ? na : nb;
    uint32_t i = 0;
    for (; i + 8 <= n; i += 8) {
        uint64_t x, y;
        std::memcpy(&x, a + i, 8);
        std::memcpy(&y, b + i, 8);
        if (x != y) {
            x = __builtin_bswap64(x);
            y = __builtin_bswap64(y);
            return x < y ? -1 : 1;
        }
    }
    for (; i < n; ++i)
        if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
    return na == nb ? 0 : (na < nb ? -1 : 1);
}

// The part of a level search that stays in the walker's block, over the
// block's bytes in place: entries at the searched level are compared with
// seg while *depth is 0, sub-levels being passed (depth open) are stepped
// over, and index entries passed note their child. Returns 0 or 1 as
// SearchLevel does, the walker on the entry it stopped at (decoded as Next
// decodes it), or 2 when the block ends or holds an entry that does not
// decode first: the walker then stands at that point, for Next to go on
// (or to find the damage) as the entry-by-entry walk would.
template <bool kIndex>
int ScanBlockInOrder(Walker& w, BlockDesc* d, const Segment& seg, int* depth) {
    const uint8_t* area = d->entries;
    const uint32_t used = d->used;
    const bool beyondAll = seg.len == kBeyondAll;  // stops at the level's close only
    const auto segLen = uint32_t(seg.len);
    uint32_t at = w.off - 1u;
    uint32_t child = w.childBefore;
    int dep = *depth;
    int res = 2;
    for (;;) {
        if (dep > 0) {
            at = StepInside<kIndex>(area, used, at, &dep, &child);
            if (dep > 0) break;  // the block ends or does not decode inside them
        }
        // An entry of the searched level (the one that stops the scan is
        // viewed whole below).
        if (at >= used) break;
        uint32_t kind = area[at];
        const uint8_t* key = area + at + 1;
        uint32_t keyLength = kind & 0x3F, next, vlen = 0;
        if (kind == kLongPrefix) [[unlikely]] {
            EntryGlance g;
            if (!GlanceEntry(area, used, at, &g)) break;
            kind = g.kind;
            key = g.key;
            keyLength = g.keyLength;
            vlen = g.valueLength;
            next = g.next;
        } else if (kind >= 0x80) {  // a key alone, an open or a close
            next = at + 1 + keyLength;
            if (next > used) break;
        } else {
            uint32_t lengthAt = at + 1 + keyLength;
            if (kind >= 0x40) {  // the one-byte form: the key is the kind's low bits
                key = kOneByteKeys + keyLength;
                keyLength = 1;
                lengthAt = at + 1;
            }
            if (lengthAt >= used) break;
            vlen = area[lengthAt];
            next = lengthAt + 1 + vlen;
            if (next > used) break;
        }
        if (kind == kClose) {
            res = 1;
            break;
        }
        if (!beyondAll) {
            const int c = CompareKey(seg.key, segLen, key, keyLength);
            if (c <= 0) {
                res = c == 0 ? 0 : 1;
                break;
            }
        }
        if (kind > kClose)
            dep = 1;  // an open: its sub-level is passed
        else if (kIndex && vlen == 4)
            child = Get32(area + next - 4);
        at = next;
    }
    if (at != w.off - 1u) w.level = d->level;
    w.childBefore = child;
    *depth = dep;
    if (res == 2) {
        w.off = uint16_t(at + 1);
        return 2;
    }
    // Zeroed: the scan above read this entry already, so ViewEntry fills it,
    // but the optimizer cannot see that through the scan.
    EntryView r{};
    ViewEntry(area, used, at, &r);
    FillEntry(r, uint16_t(at + 1), &w.e);  // as Next decodes it
    w.level = d->level;
    w.entryBlk = w.blk;
    w.off = uint16_t(r.next + 1);
    return res;
}

// ScanBlockInOrder over a block's table (index_tables.h): the sub-levels
// being passed (*depth open) are left at their closes, then the entries of
// the searched level up to the close that ends it are halved for the first
// that is not less than seg. -1 when the walker does not stand at an entry
// of the table.
int ScanBlockByTable(Walker& w, BlockDesc* d, const IndexTable& t, const Segment& seg, int* depth) {
    const size_t n = t.size();
    const auto at = uint16_t(w.off - 1u);
    if (at > d->used) return -1;
    const uint16_t* found = std::lower_bound(t.off.data(), t.off.data() + n + 1, at);
    if (*found != at) return -1;
    const auto start = size_t(found - t.off.data());
    if (start == n) return 2;  // the block ends here: nothing passed
    const uint8_t* area = d->entries;
    // The searched level's depth in the table's count; the first of its
    // entries from the walker's on.
    const int searched = int(t.depth[start]) - *depth;
    if (searched < 0) return -1;  // levels open from before the block's prefix
    size_t s = start;
    for (int open = *depth; open > 0 && s < n; --open) s = size_t(t.levelEnd[s]) + 1;
    // A leaf's 4-byte values name no child: the walker's stays as it was.
    const auto noteChild = [&](size_t stop) {
        const int16_t child = d->level > 0 ? t.lastChild[stop] : int16_t(-1);
        if (child >= 0 && size_t(child) >= start) {
            EntryView c{};
            ViewEntry(area, d->used, t.off[size_t(child)], &c);
            w.childBefore = Get32(area + c.valueAt);
        }
    };
    w.level = d->level;
    if (s >= n) {  // the block ends inside the levels passed, or just after them
        noteChild(n);
        *depth = t.endDepth - searched;
        w.off = uint16_t(d->used + 1);
        return 2;
    }
    const size_t end = t.levelEnd[s];
    const size_t depthOf = size_t(t.depth[s]);
    const size_t lo = t.rank[s];
    const size_t hi = end < n ? size_t(t.rank[end]) + 1 : t.depthStart[depthOf + 1];
    // The first entry of the level that stops the search: its close, or a
    // key not less than seg (keys of a level ascend up to its close).
    EntryView v{};  // zeroed for the optimizer's sake, as above
    int c = 0;
    auto stops = [&](size_t j) {
        const IndexTable::Key& k = t.keys[j];
        c = k.len == IndexTable::kCloseKey ? -1 : CompareSegment(seg.key, seg.len, k.key, k.len);
        return c <= 0;
    };
    size_t first = lo, count = hi - lo;
    while (count > 0) {
        const size_t half = count / 2;
        if (stops(first + half)) {
            count = half;
        } else {
            first += half + 1;
            count -= half + 1;
        }
    }
    const size_t stop = first < hi ? t.order[first] : n;
    noteChild(stop);
    if (stop == n) {
        *depth = t.endDepth - searched;
        w.off = uint16_t(d->used + 1);
        return 2;
    }
    stops(first);  // the stop entry's c again
    ViewEntry(area, d->used, t.off[stop], &v);
    *depth = 0;
    FillEntry(v, uint16_t(t.off[stop] + 1), &w.e);  // as Next decodes it
    w.entryBlk = w.blk;
    w.off = uint16_t(v.next + 1);
    return c == 0 ? 0 : 1;
}

// The part of a level search that stays in the walker's block (see
// ScanBlockInOrder); through the block's table where that applies.
[[gnu::noinline]] int ScanBlock(Walker& w, const Segment& seg, int* depth) {
    BlockDesc* d = w.Desc(w.blk);
    if (!d || d->used > kEntryAreaSize || d->first < 1 || w.off < 1) return 2;
    if (const IndexTable* t = IndexTableFor(w.f, w.blk, d)) {
#if defined(QX_ASSERTS)
        Walker check = w;
        int checkDepth = *depth;
        const int expected = d->level > 0 ? ScanBlockInOrder<true>(check, d, seg, &checkDepth)
                                          : ScanBlockInOrder<false>(check, d, seg, &checkDepth);
#endif
        const int res = ScanBlockByTable(w, d, *t, seg, depth);
        if (res >= 0) {
#if defined(QX_ASSERTS)
            QX_ASSERT(res == expected && w.off == check.off && *depth == checkDepth &&
                      w.childBefore == check.childBefore && w.level == check.level);
            QX_ASSERT(res == 2 || (w.e.offset == check.e.offset && w.entryBlk == check.entryBlk));
#endif
            return res;
        }
    }
    return d->level > 0 ? ScanBlockInOrder<true>(w, d, seg, depth)
                        : ScanBlockInOrder<false>(w, d, seg, depth);
}

// 0 found, 1 passed (the walker's entry is the first greater one or the
// level's close), -1 the chain could not be followed. Each block's part is
// scanned in place; the step into the next block goes entry by entry.
int SearchLevel(Walker& w, const Segment& seg) {
    for (int depth = 0;;) {
        const int res = ScanBlock(w, seg, &depth);
        if (res != 2) return res;
        if (!w.Next()) return -1;
        const Entry& e = w.e;
        if (depth > 0) {
            if (e.state == kEntrySubLevel)
                ++depth;
            else if (e.state == kEntryClose)
                --depth;
            else
                w.Pass();
            continue;
        }
        if (e.state == kEntryClose) return 1;
        const int c = CompareSegment(seg.key, seg.len, e.key, e.keyLength);
        if (c == 0) return 0;
        if (c < 0) return 1;
        w.Pass();
        if (e.state == kEntrySubLevel) ++depth;
    }
}

uint32_t FirstChild(FileRecord* f, uint32_t blk) {
    Walker w{f, blk, 1};
    while (w.Next()) {
        if (w.entryBlk != blk) break;
        if (uint32_t c = ChildOf(GetBlock(f, blk)->entries, w.e)) return c;
    }
    return 0;
}

uint32_t LastChild(FileRecord* f, uint32_t blk) {
    BlockDesc* d = GetBlock(f, blk);
    uint32_t last = 0;
    Entry e;
    for (uint16_t off = 1; d && off <= d->used; off = uint16_t(off + Size(e))) {
        if (!DecodeEntry(d->entries, d->used, off, &e)) return 0;
        if (uint32_t c = ChildOf(d->entries, e)) last = c;
    }
    return last;
}

// The child to follow when nothing was passed in the block searched: the
// last child of the nearest previous block, or for the first block of its
// level its own first child.
uint32_t FallbackChild(FileRecord* f, uint32_t blk) {
    BlockDesc* d = GetBlock(f, blk);
    uint32_t prev = d ? d->prev : 0;
    if (blk == 1 || !prev) return FirstChild(f, blk);
    for (uint32_t at = blk, hops = GetBlock(f, 1)->next; prev && hops > 0; --hops) {
        const BlockDesc* p = GetBlock(f, prev);
        if (!p || p->next != at) return 0;  // not the chain's previous block
        if (uint32_t c = LastChild(f, prev)) return c;
        at = prev;
        prev = GetBlock(f, prev)->prev;
    }
    return 0;
}

}  // namespace

uint32_t NextInChain(FileRecord* f, uint32_t blk) {
    const BlockDesc* d = GetBlock(f, blk);
    const uint32_t next = d && blk != 1 ? d->next : 0;
    if (!next) return 0;
    const BlockDesc* n = GetBlock(f, next);
    return n && n->prev == blk ? next : 0;
}

uint32_t FirstBlockOfLevel(FileRecord* f, int level) {
    uint32_t blk = 1;
    for (int guard = 0; guard < 40; ++guard) {
        BlockDesc* d = GetBlock(f, blk);
        if (!d || d->level < level) return 0;
        if (d->level == level) return blk;
        blk = FirstChild(f, blk);
    }
    return 0;
}

Found Search(FileRecord* f, int level, const Path& path) {
    Found r;
    const auto segs = SplitPath(path);
    BlockDesc* root = GetBlock(f, 1);
    if (!root || level < 0 || level > root->level || segs.empty()) {
        r.result = kErrGetPtrPath;
        return r;
    }
    uint32_t blk = 1;
    for (int depth = 0; depth < 40; ++depth) {
        BlockDesc* d = GetBlock(f, blk);
        if (!d || d->level < level) break;
        Walker w{f, blk, 1};
        r = Found{};
        int res = 1;
        for (const Segment& seg : segs) {
            res = SearchLevel(w, seg);
            if (res != 0) break;
            ++r.matched;
            if (r.matched < int(segs.size()) && w.e.state != kEntrySubLevel) {
                r.blocked = true;
                break;
            }
        }
        if (res < 0) break;
        r.found = res == 0 && !r.blocked;
        r.blk = w.entryBlk;
        r.off = w.e.offset;
        r.nextOff = w.off;
        r.state = w.e.state;
        if (w.level == level) return r;
        // Down: a matched index entry leads to its own child; otherwise the
        // child of the last index entry passed.
        uint32_t child = 0;
        if (res == 0) child = ChildOf(GetBlock(f, w.entryBlk)->entries, w.e);
        if (!child) child = w.childBefore;
        if (!child) child = FallbackChild(f, blk);
        if (!child) break;
        blk = child;
    }
    r = Found{};
    r.result = kErrGetPtrPath;
    return r;
}

namespace {

// The segment of a path that starts at byte `at`; *next is where the one
// after it starts (the path's size after its last).
inline Segment SegmentAt(const uint8_t* b, size_t at, size_t* next) {
    const int len = b[at];
    if (len == kBeyondAll) {
        *next = at + 1;
        return {b + at + 1, kBeyondAll};
    }
    *next = at + 1 + size_t(len);
    return {b + at + 1, len};
}

// Whether the levels that the first n segments of a path open (p its
// bytes) are still open where block x begins: its context prefix opens
// them. Nothing is read or reordered: false when x is not cached.
bool OpenAtStart(const FileRecord* f, uint32_t x, const uint8_t* p, size_t n) {
    const BlockDesc* d = x ? CachedBlock(f, x) : nullptr;
    if (!d || d->used > kEntryAreaSize || d->first < 1 || d->first > d->used + 1u) return false;
    const uint32_t end = d->first - 1u;
    uint32_t at = 0;
    for (size_t i = 0, s = 0; i < n; ++i) {
        EntryGlance g;
        if (!GlanceEntry(d->entries, end, at, &g) || g.kind <= kClose) return false;
        const int len = p[s];
        if (len != g.keyLength || std::memcmp(p + s + 1, g.key, size_t(len)) != 0) return false;
        s += 1 + size_t(len);
        at = g.next;
    }
    return true;
}

// Whether a walk from blk that must leave the level the first n segments
// of hint open cannot do so before the end of the next block (next), the
// last one it may read: the level is still open where the block after that
// begins. The walk would have failed there; the next block is then taken
// as it would have taken it (the cache's use order stays the same).
bool LeavesOnlyLater(FileRecord* f, uint32_t blk, uint32_t next, const uint8_t* hint, size_t n) {
    const BlockDesc* b = blk != 1 && next ? CachedBlock(f, next) : nullptr;
    if (!b || b->prev != blk || !OpenAtStart(f, b->next, hint, n)) return false;
    GetBlock(f, next);
    return true;
}

}  // namespace

bool SearchInBlock(FileRecord* f, uint32_t blk, uint16_t from, const Path& hint, const Path& path,
                   Found* out) {
    // The segments are read in place (this runs for most reads of a record).
    const auto* hb = reinterpret_cast<const uint8_t*>(hint.data());
    const auto* kb = reinterpret_cast<const uint8_t*>(path.data());
    const size_t hn = hint.size(), kn = path.size();
    if (hn == 0 || kn == 0) return false;
    // The levels both lie in; the path must not lead back before the hint.
    // hAt and kAt stop at the first segment that is not common, or at the
    // hint's last one.
    size_t hAt = 0, kAt = 0, common = 0;
    for (;;) {
        if (kAt >= kn) return false;
        size_t hNext = 0, kNext = 0;
        const Segment h = SegmentAt(hb, hAt, &hNext);
        const Segment k = SegmentAt(kb, kAt, &kNext);
        if (hNext >= hn || CompareSegment(h.key, h.len, k.key, k.len) != 0) {
            if (CompareSegment(k.key, k.len, h.key, h.len) < 0) return false;
            break;
        }
        hAt = hNext;
        kAt = kNext;
        ++common;
    }
    size_t hintLevels = 0;  // the hint's segments after the common ones
    for (size_t at = hAt; at < hn; ++hintLevels) SegmentAt(hb, at, &at);
    BlockDesc* d = GetBlock(f, blk);
    if (!d || from < d->first) return false;
    // The walk may go on into the next block when that is cached: in key
    // order the level often continues there only with its close.
    Walker w{f, blk, from};
    const uint16_t used = d->used;
    const uint32_t next = d->next;
    // The hint's levels to leave, the outermost opened by its segment
    // common: when that one goes on past the next block, the walk would
    // pass every entry up to there in vain (a walk that leaves two levels
    // or more checks before it starts, the others where they reach the
    // next block).
    bool leaving = hintLevels > 1;
    if (hintLevels > 2 && LeavesOnlyLater(f, blk, next, hb, common + 1)) return false;
    bool moved = false;
    auto decode = [&](bool withKey) {
        if (!moved && w.off > used) {
            if (!next || !IsCached(f, next)) return false;
            if (leaving && LeavesOnlyLater(f, blk, next, hb, common + 1)) return false;
            moved = true;
        } else if (moved && w.off > w.Desc(w.blk)->used) {
            return false;
        }
        return withKey ? w.Next() : w.Step();
    };
    const Entry& e = w.e;
    // Out of the hint's levels that the path does not enter: each block's
    // part in place (no key stops a beyond-all one before the level's
    // close), entries across its end one by one.
    static constexpr Segment kPastAll{nullptr, kBeyondAll};
    for (size_t leave = hintLevels - 1; leave > 0; --leave) {
        for (int depth = 0;;) {
            if (ScanBlock(w, kPastAll, &depth) == 1) break;  // past the level's close
            if (!decode(false)) return false;
            if (e.state == kEntrySubLevel) {
                ++depth;
            } else if (e.state == kEntryClose) {
                if (depth == 0) break;
                --depth;
            }
        }
    }
    leaving = false;
    for (size_t i = common; kAt < kn; ++i) {
        const Segment seg = SegmentAt(kb, kAt, &kAt);
        const bool last = kAt >= kn;
        for (int depth = 0;;) {
            // The block's part in place; entries across its end one by one.
            int c = ScanBlock(w, seg, &depth);
            if (c == 2) {
                if (!decode(depth == 0)) return false;
                if (depth > 0) {
                    depth += e.state == kEntrySubLevel ? 1 : e.state == kEntryClose ? -1 : 0;
                    continue;
                }
                c = e.state == kEntryClose ? -1
                                           : CompareSegment(seg.key, seg.len, e.key, e.keyLength);
                if (c > 0) {  // pass the entry and its sub-level
                    if (e.state == kEntrySubLevel) depth = 1;
                    continue;
                }
            } else if (c == 1) {
                c = -1;  // the first greater entry or the level's close
            }
            if (c == 0 && !last && e.state == kEntrySubLevel) break;  // on into the sub-level
            Found r;
            r.found = c == 0 && last;
            r.blocked = c == 0 && !last;
            r.matched = int(i) + (c == 0 ? 1 : 0);
            r.blk = w.entryBlk;
            r.off = e.offset;
            r.nextOff = w.off;
            r.state = e.state;
            *out = r;
            return true;
        }
    }
    return false;
}

Path ContextPath(FileRecord* f, uint32_t blk, uint16_t off, std::string* prefixBytes) {
    BlockDesc* d = GetBlock(f, blk);
    // Offsets of the open entries of the levels still open: an open entry
    // takes at least 2 bytes, so an entry area holds at most half as many
    // (a block claiming more bytes is damaged: the walk stops there).
    uint16_t open[kEntryAreaSize / 2 + 1];
    size_t depth = 0;
    Entry e;
    for (uint16_t p = 1; d && p < off && p <= d->used; p = uint16_t(p + Size(e))) {
        if (depth == sizeof open / sizeof open[0]) break;
        if (!DecodeEntry<false>(d->entries, d->used, p, &e)) break;
        if (e.state == kEntrySubLevel) open[depth++] = p;
        if (e.state == kEntryClose && depth > 0) --depth;
    }
    Path path;
    if (prefixBytes) prefixBytes->clear();
    for (size_t i = 0; i < depth; ++i) {
        const uint16_t p = open[i];
        DecodeEntry(d->entries, d->used, p, &e);
        AddSegment(&path, e.key, e.keyLength);
        if (prefixBytes)
            prefixBytes->append(reinterpret_cast<const char*>(d->entries + p - 1), Size(e));
    }
    return path;
}

namespace {

bool IsEmptyKey(const Entry& e) {
    return e.state == kEntryPlain && e.keyLength == 0;
}

// After the open entry of a sub-level that names a block, the segment for
// "inside it, before its first entry": 00, or the empty key when its first
// entry is the empty key (which sorts before 00) or the block ends after
// the open (the next block may begin with the empty key: InsertParent
// gives such a block's name to the next one).
void AddInside(Walker& w, uint16_t used, Path* path) {
    static const uint8_t kZero = 0;
    const bool empty = w.off > used || !w.Next() || IsEmptyKey(w.e);
    AddSegment(path, &kZero, empty ? 0 : 1);
}

}  // namespace

Path FirstPath(FileRecord* f, uint32_t blk) {
    BlockDesc* d = GetBlock(f, blk);
    const uint16_t used = d->used;
    Path path = ContextPath(f, blk, d->first);
    Walker w{f, blk, d->first};
    if (!w.Next()) return path;
    static const uint8_t kZero = 0, kHigh[2] = {0xFF, 0xFF};
    if (w.e.state == kEntryClose) {
        AddSegment(&path, kHigh, 2);
        return path;
    }
    AddSegment(&path, w.e.key, w.e.keyLength);
    if (w.e.state != kEntrySubLevel) return path;
    // A sub-level: the naming rule of FirstPath (tree.h).
    bool followed = false;
    for (;;) {
        if (w.off > used) {
            AddSegment(&path, &kZero, 0);
            return path;
        }
        if (!w.Next()) return path;
        const Entry& e = w.e;
        if (e.state == kEntrySubLevel && e.keyLength == 1 && e.key[0] == 0) {
            AddSegment(&path, &kZero, 1);
            followed = true;
            continue;
        }
        if (!followed) break;
        if (e.state == kEntryClose) {
            AddSegment(&path, kHigh, 2);
        } else {
            AddSegment(&path, e.key, e.keyLength);
            if (e.state == kEntrySubLevel) AddInside(w, used, &path);
        }
        return path;
    }
    // Inside the sub-level: 00, or the empty key when its first entry is
    // the empty key (which sorts before 00).
    AddSegment(&path, &kZero, IsEmptyKey(w.e) ? 0 : 1);
    return path;
}

}  // namespace engine::tree
