// LocalNext and LocalPrev: stepping through a level from the hint.
#include <cstring>

#include "cache.h"
#include "host_callbacks.h"
#include "record_calls.h"

namespace engine {
namespace {

using tree::Path;

// The hint names an entry of the handle's own level, not of one below it.
bool HintInLevel(const HandlePlace& p) {
    const size_t at = p.level.size();
    if (p.hint.size() <= at || std::memcmp(p.hint.data(), p.level.data(), at) != 0) return false;
    const uint8_t len = uint8_t(p.hint[at]);
    return len != tree::kBeyondAll && at + 1 + len == p.hint.size();
}

// Hands out the entry at (blk, e), whose block's entry area is area, and
// makes it the hint.
uint8_t GiveEntry(const Call& call, uint32_t blk, const uint8_t* area, const Entry& e, uint8_t* key,
                  uint8_t* value, uint16_t* length, bool cacheKey) {
    // The entry lies in the hint's level: its path replaces the hint's last
    // key. Mostly that is a key of the handle's own level, whose last segment
    // starts where the level's path ends (no walk over the segments).
    HandlePlace& p = *call.place;
    Path& path = p.hint;
    if (p.hintInLevel || HintInLevel(p)) {
        const size_t at = p.level.size();
        if (uint8_t(path[at]) != e.keyLength) path.resize(at + 1 + e.keyLength);
        path[at] = char(e.keyLength);
        CopyShort(reinterpret_cast<uint8_t*>(path.data()) + at + 1, e.key, e.keyLength);
        p.hintInLevel = true;
    } else {
        tree::ReplaceLastSegment(&path, e.key, e.keyLength);
    }
    CopyKeyOut(e, key);
    const bool ok = CopyValueFrom(area, e, value, length);
    HintAt(call, path, blk, e.offset, e.nextOffset, e.state);
    call.slot->cachedKey[0] = 0;
    if (cacheKey && e.keyLength + 1 < 8) {
        call.slot->cachedKey[0] = uint8_t(e.keyLength + 1);
        call.slot->cachedKey[1] = e.keyLength;
        CopyShort(call.slot->cachedKey + 2, e.key, e.keyLength);
    }
    return ok ? 1 : 0;
}

// One block's entries before `before`, with the nesting depth counted from
// the block's start (its context prefix included): the last own entry at
// the depth of the level, and whether the level was open, unbroken, from the
// block's start up to there.
struct Backward {
    bool damaged = false;
    uint16_t found = 0;  // offset, 0 = none
    bool openAtStart = false;
};

Backward ScanBefore(FileRecord* file, uint32_t blk, uint16_t before, int depth) {
    Backward out;
    BlockDesc* d = GetBlock(file, blk);
    if (d->used > kEntryAreaSize) return out.damaged = true, out;
    int at = 0;
    bool unbroken = true;
    Entry e;
    for (uint16_t off = 1; off < before && off <= d->used; off = tree::Size(e) + off) {
        if (!DecodeEntry(d->entries, d->used, off, &e)) return out.damaged = true, out;
        if (off == d->first) out.openAtStart = at >= depth;
        if (off >= d->first && e.state != kEntryClose && at == depth) out.found = off;
        if (e.state == kEntrySubLevel) ++at;
        if (e.state == kEntryClose && --at < depth) {
            out.found = 0;
            unbroken = false;
        }
    }
    if (d->first >= before) out.openAtStart = at >= depth;
    out.openAtStart = out.openAtStart && unbroken;
    return out;
}

// The entry after the hint (or at a position before one) when it lies in
// the hint's block, the hint position being current: decoded straight from
// the block, its sub-level (when the hint opens one) passed there too, or
// just after that sub-level's close when another handle's walk has told
// where it is. blk is the entry's block. False when the walk would leave the
// block or meet anything the walker handles (the caller then walks from the
// hint as usual; nothing has been changed). area is that block's entry area.
bool NextInBlock(const Call& call, Entry* e, uint32_t* blk, const uint8_t** area) {
    const HandleSlot& s = *call.slot;
    const HandlePlace& p = *call.place;
    if (!p.positioned || p.stamp != call.file->treeChanges) return false;
    const BlockDesc* d = GetBlock(call.file, s.hintBlock);
    if (!d || d->used > kEntryAreaSize || d->first < 1) return false;
    *blk = s.hintBlock;
    *area = d->entries;
    if (p.hintMode != kHintAt)
        return s.hintEntry <= d->used && DecodeEntry(d->entries, d->used, s.hintEntry, e);
    uint16_t off = s.hintNext;
    if (s.hintState == kEntrySubLevel && p.skipKnown && p.skipStamp == call.file->treeChanges &&
        p.skipBlock == s.hintBlock && p.skipFrom == off) {
        if (p.skipEndBlock != s.hintBlock) {
            d = GetBlock(call.file, p.skipEndBlock);
            if (!d || d->used > kEntryAreaSize || d->first < 1) return false;
            *blk = p.skipEndBlock;
            *area = d->entries;
        }
        return p.skipTo <= d->used && DecodeEntry(d->entries, d->used, p.skipTo, e);
    }
    for (int depth = s.hintState == kEntrySubLevel ? 1 : 0; depth > 0;) {
        if (off > d->used || !DecodeEntry<false>(d->entries, d->used, off, e)) return false;
        off = e->nextOffset;
        depth += e->state == kEntrySubLevel ? 1 : e->state == kEntryClose ? -1 : 0;
    }
    return off <= d->used && DecodeEntry(d->entries, d->used, off, e);
}

// A step from the current hint met the close e in block blk. When the hint
// lies in the handle's own level, bound by LocalGetPtr with no edit since,
// this is the close of the sub-level the parent handle's hint opens: the
// parent learns where that sub-level ends.
void NoteLevelEnd(const Call& call, uint32_t blk, const Entry& e) {
    const HandlePlace& p = *call.place;
    if (!p.levelPlaced || p.levelStamp != call.file->treeChanges || !HintInLevel(p)) return;
    const HandleSlot* ps = SlotOf(p.parent);
    if (!ps || ps->file != call.file) return;
    HandlePlace& pp = PlaceOf(p.parent);
    pp.skipKnown = true;
    pp.skipStamp = call.file->treeChanges;
    pp.skipBlock = call.slot->levelBlock;
    pp.skipFrom = call.slot->levelOffset;
    pp.skipEndBlock = blk;
    pp.skipTo = e.nextOffset;
}

}  // namespace
}  // namespace engine

QX_EXPORT uint8_t WINAPI LocalNext(uint16_t handle, uint8_t* key, uint8_t* value,
                                   uint16_t* length) {
    using namespace engine;
    Call call;
    if (!BeginCall(handle, &call)) return 0;
    // Stepping on within the hint's block, as a scan mostly does.
    Entry e;
    uint32_t blk = 0;
    const uint8_t* area = nullptr;
    if (NextInBlock(call, &e, &blk, &area)) {
        if (e.state == kEntryClose) return NoteLevelEnd(call, blk, e), 0;
        return GiveEntry(call, blk, area, e, key, value, length, true);
    }
    if (!PlaceHint(call)) return EndCall(call, kErrGetPtrPath), 0;
    // After the hint entry (and its sub-level), or at a position before one.
    const bool after = call.place->hintMode == kHintAt;
    tree::Walker w(call.file, call.slot->hintBlock,
                   after ? call.slot->hintNext : call.slot->hintEntry);
    if (after && call.slot->hintState == kEntrySubLevel && !w.SkipLevel())
        return EndCall(call, kErrGetPtrPath), 0;
    if (!w.Next()) return EndCall(call, kErrGetPtrPath), 0;
    if (w.e.state == kEntryClose) return NoteLevelEnd(call, w.entryBlk, w.e), 0;
    return GiveEntry(call, w.entryBlk, w.Desc(w.entryBlk)->entries, w.e, key, value, length, true);
}

QX_EXPORT uint8_t WINAPI LocalPrev(uint16_t handle, uint8_t* key, uint8_t* value,
                                   uint16_t* length) {
    using namespace engine;
    Call call;
    if (!BeginCall(handle, &call)) return 0;
    if (!PlaceHint(call)) return EndCall(call, kErrGetPtrPath), 0;
    const int depth = tree::SegmentCount(call.place->hint) - 1;
    uint32_t blk = call.slot->hintBlock;
    uint16_t before = call.slot->hintEntry;
    for (uint32_t guard = GetBlock(call.file, 1)->next + 1; guard > 0; --guard) {
        const Backward b = ScanBefore(call.file, blk, before, depth);
        if (b.damaged) break;
        if (b.found) {
            BlockDesc* d = GetBlock(call.file, blk);
            Entry e;
            if (!DecodeEntry(d->entries, d->used, b.found, &e)) break;
            return GiveEntry(call, blk, d->entries, e, key, value, length, false);
        }
        const uint32_t prev = GetBlock(call.file, blk)->prev;
        if (!b.openAtStart || !prev || blk == 1) return 0;
        blk = prev;
        before = uint16_t(GetBlock(call.file, blk)->used + 1);
    }
    return EndCall(call, kErrGetPtrPath), 0;
}
