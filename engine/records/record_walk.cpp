// LocalNext and LocalPrev: stepping through a level from the hint.
#include <cstring>
#include <optional>

#include "cache/cache.h"
#include "files/host_callbacks.h"
#include "records/level_values.h"
#include "records/record_calls.h"

namespace engine {
namespace {

using tree::Path;

// An entry a step hands out: where it lies and its bytes, read in the
// block itself or in an entry the walker decoded.
struct Given {
    uint32_t blk;
    uint16_t offset;  // 1-based, as the hint keeps it
    uint16_t next;    // just after the entry (inside it for a sub-level)
    uint8_t state;
    uint8_t keyLength;
    uint16_t valueLength;
    const uint8_t* key;
    const uint8_t* value;  // valueLength bytes
};

Given FromEntry(uint32_t blk, const uint8_t* area, const Entry& e) {
    return {blk,         e.offset,      e.nextOffset, e.state,
            e.keyLength, e.valueLength, e.key,        ValueBytes(area, e)};
}

// The entry at 1-based offset in the block, read where it lies; false when
// it does not decode.
[[gnu::always_inline]] inline bool ViewAt(uint32_t blk, const BlockDesc* d, uint16_t offset,
                                          Given* g) {
    EntryView v;
    if (offset < 1 || !ViewEntry(d->entries, d->used, offset - 1u, &v)) return false;
    const uint8_t* value = v.valueLength ? d->entries + v.valueAt : d->entries;
    *g = {blk, offset, uint16_t(v.next + 1), v.state, v.keyLength, v.valueLength, v.key, value};
    return true;
}

// Hands out the entry g and makes it the hint.
[[gnu::always_inline]] inline uint8_t GiveEntry(const Call& call, const Given& g, uint8_t* key,
                                                uint8_t* value, uint16_t* length, bool cacheKey) {
    // The entry lies in the hint's level: its path replaces the hint's last
    // key. Mostly that is a key of the handle's own level, whose last segment
    // starts where the level's path ends (no walk over the segments).
    HandlePlace& p = *call.place;
    Path& path = p.hint;
    if (p.hintInLevel || HintInLevel(p)) {
        const size_t at = p.level.size();
        if (uint8_t(path[at]) != g.keyLength) path.resize(at + 1 + g.keyLength);
        path[at] = char(g.keyLength);
        CopyShort(reinterpret_cast<uint8_t*>(path.data()) + at + 1, g.key, g.keyLength);
        p.hintInLevel = true;
    } else {
        tree::ReplaceLastSegment(&path, g.key, g.keyLength);
    }
    if (key) CopyKeyOut(g.key, g.keyLength, key);
    const bool ok = CopyValueBytes(g.value, g.valueLength, g.state, value, length);
    HintAt(call, path, g.blk, g.offset, g.next, g.state);
    call.slot->cachedKey[0] = 0;
    if (cacheKey && g.keyLength + 1 < 8) CopyKeyOut(g.key, g.keyLength, call.slot->cachedKey);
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
    if (d->used > kEntryAreaSize) {
        out.damaged = true;
        return out;
    }
    int at = 0;
    bool unbroken = true;
    Entry e;
    for (uint16_t off = 1; off < before && off <= d->used; off = tree::Size(e) + off) {
        if (!DecodeEntry(d->entries, d->used, off, &e)) {
            out.damaged = true;
            return out;
        }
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
// the hint's block, the hint position being current: read straight from
// the block, its sub-level (when the hint opens one) passed there too, or
// just after that sub-level's close when another handle's walk has told
// where it is. False when the walk would leave the block or meet anything
// the walker handles (the caller then walks from the hint as usual; nothing
// has been changed).
[[gnu::always_inline]] inline bool NextInBlock(const Call& call, Given* g, const BlockDesc** in) {
    const HandleSlot& s = *call.slot;
    const HandlePlace& p = *call.place;
    if (!p.positioned) return false;
    const BlockDesc* d = GetBlock(call.file, s.hintBlock);
    if (!d || d->used > kEntryAreaSize || d->first < 1 || !HintHolds(call, d)) return false;
    *in = d;
    if (p.hintMode != kHintAt) return ViewAt(s.hintBlock, d, s.hintEntry, g);
    uint16_t off = s.hintNext;
    if (s.hintState == kEntrySubLevel && p.skipKnown && p.skipStamp == call.file->treeChanges &&
        p.skipBlock == s.hintBlock && p.skipFrom == off) {
        if (p.skipEndBlock != s.hintBlock) {
            d = GetBlock(call.file, p.skipEndBlock);
            if (!d || d->used > kEntryAreaSize || d->first < 1) return false;
            *in = d;
        }
        return ViewAt(p.skipEndBlock, d, p.skipTo, g);
    }
    EntryView v;
    for (int depth = s.hintState == kEntrySubLevel ? 1 : 0; depth > 0;) {
        if (off < 1 || !ViewEntry(d->entries, d->used, off - 1u, &v)) return false;
        off = uint16_t(v.next + 1);
        depth += v.state == kEntrySubLevel ? 1 : v.state == kEntryClose ? -1 : 0;
    }
    return ViewAt(s.hintBlock, d, off, g);
}

// A step from the current hint met a close in block blk, `after` just past
// it. When the hint lies in the handle's own level, bound by LocalGetPtr
// with no edit since, this is the close of the sub-level the parent
// handle's hint opens: the parent learns where that sub-level ends.
void NoteLevelEnd(const Call& call, uint32_t blk, uint16_t after) {
    const HandlePlace& p = *call.place;
    if (!p.levelPlaced || p.levelStamp != call.file->treeChanges ||
        !(p.hintInLevel || HintInLevel(p)))
        return;
    const HandleSlot* ps = SlotOf(p.parent);
    if (!ps || ps->file != call.file) return;
    HandlePlace& pp = PlaceOf(p.parent);
    pp.skipKnown = true;
    pp.skipStamp = call.file->treeChanges;
    pp.skipBlock = call.slot->levelBlock;
    pp.skipFrom = call.slot->levelOffset;
    pp.skipEndBlock = blk;
    pp.skipTo = after;
}

// A walker after the hint entry (and its sub-level), or at a position
// before one; none, the damage met, when the hint cannot be placed or its
// sub-level passed.
std::optional<tree::Walker> WalkerAfterHint(CallScope& call) {
    if (!PlaceHint(call).ok()) {
        call.Set(MeetDamage(call, kErrGetPtrPath));
        return std::nullopt;
    }
    const bool after = call.place->hintMode == kHintAt;
    tree::Walker w(call.file, call.slot->hintBlock,
                   after ? call.slot->hintNext : call.slot->hintEntry);
    if (after && call.slot->hintState == kEntrySubLevel && !w.SkipLevel()) {
        call.Set(MeetDamage(call, kErrGetPtrPath));
        return std::nullopt;
    }
    return w;
}

// LocalNext's step when it leaves the hint's block or the position must be
// found again: from the hint, entry by entry. Out of line, so that the step
// within a block stays small.
[[gnu::noinline]] uint8_t WalkNext(CallScope& call, uint8_t* key, uint8_t* value,
                                   uint16_t* length) {
    std::optional<tree::Walker> walker = WalkerAfterHint(call);
    if (!walker) return 0;
    tree::Walker& w = *walker;
    if (!w.Next()) return call.Fail(MeetDamage(call, kErrGetPtrPath));
    if (w.e.state == kEntryClose) {
        NoteLevelEnd(call, w.entryBlk, w.e.nextOffset);
        return 0;
    }
    const BlockDesc* in = w.Desc(w.entryBlk);
    const uint8_t given =
        GiveEntry(call, FromEntry(w.entryBlk, in->entries, w.e), key, value, length, true);
    KeepBlockVersion(call, in);
    return given;
}

}  // namespace

bool VisitLevelEntries(uint16_t handle, bool (*visit)(void* context, const LevelEntry& entry),
                       void* context) {
    CallScope call(handle);
    if (!call.begun()) return false;
    // One walker from the hint on, as WalkNext starts each step.
    std::optional<tree::Walker> walker = WalkerAfterHint(call);
    if (!walker) return false;
    tree::Walker& w = *walker;
    Given last{};
    uint8_t lastKey[sizeof w.e.key];  // the walker's entry changes on every step
    bool visited = false;
    bool closed = false;  // the level's close met: where it lies, what follows it
    uint32_t closeBlk = 0;
    uint16_t afterClose = 0;
    for (;;) {
        // Within the walker's block the entries are read where they lie, up
        // to a sub-level (passed by the walker) or the block's end (the
        // walker goes on in the next block, checking the chain).
        const BlockDesc* d = w.Desc(w.blk);
        Given g;
        EntryView v;
        if (d && d->used <= kEntryAreaSize && d->first >= 1 && w.off >= d->first &&
            w.off <= d->used && ViewEntry(d->entries, d->used, w.off - 1u, &v) &&
            v.state != kEntrySubLevel) {
            const uint16_t next = uint16_t(v.next + 1);
            if (v.state == kEntryClose) {
                closed = true;
                closeBlk = w.blk;
                afterClose = next;
                break;
            }
            g = {w.blk,       w.off,
                 next,        v.state,
                 v.keyLength, v.valueLength,
                 v.key,       v.valueLength ? d->entries + v.valueAt : d->entries};
            w.off = next;
        } else {
            if (!w.Next()) return call.Fail(MeetDamage(call, kErrGetPtrPath));
            if (w.e.state == kEntryClose) {
                closed = true;
                closeBlk = w.entryBlk;
                afterClose = w.e.nextOffset;
                break;
            }
            g = FromEntry(w.entryBlk, w.Desc(w.entryBlk)->entries, w.e);
        }
        last = g;
        visited = true;
        if (!visit(context, {g.key, g.keyLength, g.state, g.value, g.valueLength})) break;
        CopyShort(lastKey, g.key, g.keyLength);
        last.key = lastKey;
        if (g.state == kEntrySubLevel && !w.SkipLevel())
            return call.Fail(MeetDamage(call, kErrGetPtrPath));
    }
    // The hint where the last step left it: on the last entry handed out.
    if (visited) GiveEntry(call, last, nullptr, nullptr, nullptr, true);
    if (closed) NoteLevelEnd(call, closeBlk, afterClose);
    return true;
}

}  // namespace engine

QX_EXPORT uint8_t WINAPI LocalVisitNext(uint16_t handle,
                                        uint8_t (*visit)(void* context, const LevelEntry* entry),
                                        void* context) {
    struct Relay {
        uint8_t (*visit)(void*, const LevelEntry*);
        void* context;
        static bool Step(void* self, const LevelEntry& entry) {
            const auto* r = static_cast<const Relay*>(self);
            return r->visit(r->context, &entry) != 0;
        }
    } relay{visit, context};
    if (!visit) return 0;
    return engine::VisitLevelEntries(handle, Relay::Step, &relay) ? 1 : 0;
}

QX_EXPORT uint8_t WINAPI LocalNext(uint16_t handle, uint8_t* key, uint8_t* value,
                                   uint16_t* length) {
    using namespace engine;
    CallScope call(handle);
    if (!call.begun()) return 0;
    // Stepping on within the hint's block, as a scan mostly does.
    Given g;
    const BlockDesc* in = nullptr;
    if (NextInBlock(call, &g, &in)) {
        if (g.state == kEntryClose) {
            NoteLevelEnd(call, g.blk, g.next);
            return 0;
        }
        const uint8_t given = GiveEntry(call, g, key, value, length, true);
        KeepBlockVersion(call, in);
        return given;
    }
    return WalkNext(call, key, value, length);
}

QX_EXPORT uint8_t WINAPI LocalPrev(uint16_t handle, uint8_t* key, uint8_t* value,
                                   uint16_t* length) {
    using namespace engine;
    CallScope call(handle);
    if (!call.begun()) return 0;
    if (!PlaceHint(call).ok()) return call.Fail(MeetDamage(call, kErrGetPtrPath));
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
            return GiveEntry(call, FromEntry(blk, d->entries, e), key, value, length, false);
        }
        const uint32_t prev = GetBlock(call.file, blk)->prev;
        if (!b.openAtStart || !prev || blk == 1) return 0;
        const BlockDesc* p = GetBlock(call.file, prev);
        if (p->next != blk) break;  // not the chain's previous block
        before = uint16_t(p->used + 1);
        blk = prev;
    }
    return call.Fail(MeetDamage(call, kErrGetPtrPath));
}
