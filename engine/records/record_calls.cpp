// The shared steps of the record calls.
#include "records/record_calls.h"

#include <array>
#include <cstring>

#include "base/block_format.h"
#include "cache/journal.h"
#include "cache/kept_blocks.h"
#include "files/host_callbacks.h"

namespace engine {

void RefuseCall(uint16_t handle, const HandleSlot* slot) {
    if (slot) PlaceOf(handle).lastError = kRecordBadArgument;
}

bool ParseKey(const uint8_t* key, tree::Path* rel, bool* endsEmpty) {
    rel->clear();
    if (endsEmpty) *endsEmpty = false;
    if (!key) return false;
    // A caller's segments have the form of a path's: checked, then taken whole.
    const int end = 1 + key[0];
    int at = 1;
    while (at < end) {
        const int len = key[at];
        if (len == 0) {
            if (endsEmpty) *endsEmpty = true;
            break;
        }
        if (at + 1 + len > end) return false;
        at += 1 + len;
    }
    rel->append(reinterpret_cast<const char*>(key + 1), size_t(at - 1));  // cleared above
    return !rel->empty();
}

Result WriteRefusal(const Call& call) {
    if (call.file->flags & kFileReadOnly) return kRecordReadOnly;
    if (call.file->treeDamage) return call.file->treeDamage;
    if (journalsBehind) [[unlikely]]
        return CatchUpJournal(call.file);
    return {};
}

Result MeetDamage(const Call& call, Result error) {
    // The host is told when the damage is latched; later calls that meet
    // it answer the code only.
    NoteDamage(call.file, error.code());
    HintLost(call, call.place->level + std::string(1, '\0'), kHintBefore);
    return error;
}

void HintBefore(const Call& call, const tree::Path& path, uint32_t blk, uint16_t off) {
    HintAt(call, path, blk, off, off, 0);
    call.place->hintMode = kHintBefore;
}

void HintLost(const Call& call, const tree::Path& path, uint8_t mode) {
    call.place->hint = path;
    call.place->hintInLevel = false;
    call.place->hintMode = mode;
    call.place->positioned = false;
    call.slot->hintState = 0;
    call.slot->cachedKey[0] = 0;
}

void HintStop(const Call& call, const tree::Path& searched, const tree::Found& r) {
    using namespace tree;
    const int depth = r.blocked ? r.matched - 1 : r.matched;
    Path path = PathPrefix(searched, depth);
    Entry e;
    BlockDesc* d = GetBlock(call.file, r.blk);
    if (!DecodeEntry(d->entries, d->used, r.off, &e) || e.state == kEntryClose)
        AddBeyondAll(&path);
    else
        AddSegment(&path, e.key, e.keyLength);
    HintBefore(call, path, r.blk, r.off);
    call.slot->cachedKey[0] = 0;
}

Result PlaceHint(const Call& call) {
    HandlePlace& p = *call.place;
    if (p.positioned && p.stamp == call.file->treeChanges) return {};
    if (p.positioned && p.hintMode == kHintAt && p.versionBlock == call.slot->hintBlock &&
        HintHolds(call, GetBlock(call.file, call.slot->hintBlock))) {
        p.stamp = call.file->treeChanges;
        return {};
    }
    const tree::Found r = tree::Search(call.file, 0, p.hint);
    if (!r.result.ok()) return r.result;
    if (r.found && p.hintMode == kHintAt) {
        HintAt(call, p.hint, r.blk, r.off, r.nextOff, r.state);
    } else if (r.found) {
        HintBefore(call, p.hint, r.blk, r.off);
    } else {
        HintStop(call, p.hint, r);
    }
    return {};
}

namespace {

// The search of a key of the handle's own level (abs: the level's path and
// one segment) from a hint on a key of that level, when the key does not
// sort before the hint's and the search stops in the hint's block: the
// entries from the hint's on are read in place. This is how the fields of a
// record are read one after another. False when it does not apply.
bool FindInLevelFromHint(const Call& call, const tree::Path& abs, tree::Found* out) {
    using namespace tree;
    const HandlePlace& p = *call.place;
    const size_t at = p.level.size();
    if (!(p.hintInLevel || HintInLevel(p)) || abs.size() <= at) return false;
    const auto* k = reinterpret_cast<const uint8_t*>(abs.data()) + at;
    const auto* h = reinterpret_cast<const uint8_t*>(p.hint.data()) + at;
    if (k[0] == kBeyondAll || at + 1 + k[0] != abs.size() ||
        std::memcmp(abs.data(), p.level.data(), at) != 0 ||
        CompareSegment(k + 1, k[0], h + 1, h[0]) < 0)
        return false;
    const HandleSlot& s = *call.slot;
    const BlockDesc* d = GetBlock(call.file, s.hintBlock);
    if (!d || d->used > kEntryAreaSize || d->first < 1 || s.hintEntry < d->first) return false;
    EntryView v;
    int c = 1;
    for (uint32_t pos = s.hintEntry - 1u, depth = 0; ViewEntry(d->entries, d->used, pos, &v);
         pos = v.next) {
        if (depth == 0) {
            c = v.state == kEntryClose ? -1 : CompareSegment(k + 1, k[0], v.key, v.keyLength);
            if (c <= 0) {
                Found r;
                r.found = c == 0;
                r.matched = SegmentCount(p.level) + (c == 0 ? 1 : 0);
                r.blk = s.hintBlock;
                r.off = uint16_t(pos + 1);
                r.nextOff = uint16_t(v.next + 1);
                r.state = v.state;
                *out = r;
                return true;
            }
        }
        if (v.state == kEntrySubLevel)
            ++depth;
        else if (v.state == kEntryClose)
            --depth;
    }
    return false;  // the block ended first
}

// Whether the search from the hint's place may pay. The file's top-level
// keys each hold a whole catalogue level (the records, the index, a list),
// as a rule many blocks long: a path under another top-level key than a hint
// inside such a level lies past that level's close, and the walk out of it
// would only scan to the block's end before the search from the top.
bool HintMayLead(const tree::Path& hint, const tree::Path& abs) {
    if (hint.empty()) return true;
    const auto first = static_cast<uint8_t>(hint[0]);
    if (first == tree::kBeyondAll || hint.size() <= 1u + first) return true;  // one segment
    return abs.size() > first && static_cast<uint8_t>(abs[0]) == first &&
           std::memcmp(abs.data() + 1, hint.data() + 1, first) == 0;
}

}  // namespace

namespace {

struct LevelPlace {
    KeptBlock block;
    uint16_t off = 0;
    tree::Path path;
};
// One place per file for the last few files (a new record's level is put in
// the scratch file and in the database file before either is bound).
constexpr size_t kLevelPlaces = 4;
std::array<LevelPlace, kLevelPlaces> levelPlaces;
size_t nextLevelPlace = 0;

}  // namespace

void NoteLevelPlace(FileRecord* f, const tree::Path& abs, uint32_t blk, uint16_t off) {
    LevelPlace* p = nullptr;
    for (LevelPlace& q : levelPlaces) {
        const BlockDesc* d = q.block.Get();
        if (d && d->file == f) p = &q;
    }
    if (!p) {
        p = &levelPlaces[nextLevelPlace];
        nextLevelPlace = (nextLevelPlace + 1) % kLevelPlaces;
    }
    p->block.Keep(GetBlock(f, blk));
    p->off = off;
    p->path = abs;
}

bool InsertKeepingLevelPlaces(FileRecord* f, uint32_t blk, uint16_t p, const uint8_t* bytes, int n,
                              int edits) {
    std::array<bool, kLevelPlaces> before{};
    for (size_t i = 0; i < kLevelPlaces; ++i) {
        const BlockDesc* d = levelPlaces[i].block.Get();
        before[i] = d && d->file == f && d->block == blk && levelPlaces[i].off < p;
    }
    if (!tree::InsertInPlace(f, blk, p, bytes, n, edits)) return false;
    const BlockDesc* d = GetBlock(f, blk);
    for (size_t i = 0; i < kLevelPlaces; ++i)
        if (before[i]) levelPlaces[i].block.Keep(d);
    return true;
}

bool LevelAtPlace(FileRecord* f, const tree::Path& abs, tree::Found* out) {
    for (const LevelPlace& p : levelPlaces) {
        const BlockDesc* d = p.block.Get();
        if (!d || d->file != f || d->level != 0 || p.off < d->first || p.path != abs) continue;
        Entry e;
        if (!DecodeEntry(d->entries, d->used, p.off, &e) || e.state != kEntrySubLevel) return false;
        tree::Found r;
        r.found = true;
        r.matched = tree::SegmentCount(abs);
        r.blk = d->block;
        r.off = p.off;
        r.nextOff = e.nextOffset;
        r.state = e.state;
        *out = r;
        return true;
    }
    return false;
}

namespace {

// The places deletes left off, one per parent level, in a table by the
// level's hash: a newer place takes the slot of an older one. Removals of
// index entries leave places in as many levels as there are words being
// removed, each taken up again only after the others.
struct DeletePlace {
    KeptBlock block;
    uint16_t off = 0;
    tree::Path parent, path;  // the level, and the path of the entry at off
};
constexpr size_t kDeletePlaces = 4096;  // a power of two
std::array<DeletePlace, kDeletePlaces> deletePlaces;

DeletePlace& PlaceOfLevel(const tree::Path& parent) {
    return deletePlaces[std::hash<tree::Path>()(parent) & (kDeletePlaces - 1)];
}

}  // namespace

void NoteDeletedAt(FileRecord* f, const tree::Path& abs, uint32_t blk, uint16_t off) {
    tree::Path parent = tree::ParentOf(abs);
    DeletePlace* p = &PlaceOfLevel(parent);
    p->block = KeptBlock{};
    const BlockDesc* d = GetBlock(f, blk);
    // A delete that took the leaf's last entries: the entry after them is
    // the first own one of the next leaf (when that is cached).
    if (d && d->level == 0 && off > d->used) {
        const uint32_t next = tree::NextInChain(f, blk);
        d = next && IsCached(f, next) ? GetBlock(f, next) : nullptr;
        off = d ? d->first : 0;
    }
    Entry e;
    // The entry now at off must be a sibling the leaf holds as its own.
    if (!d || d->level != 0 || off < d->first || !DecodeEntry(d->entries, d->used, off, &e) ||
        e.state == kEntryClose)
        return;
    p->block.Keep(d);
    p->off = off;
    p->path = parent;
    tree::AddSegment(&p->path, e.key, e.keyLength);
    p->parent = std::move(parent);
}

bool FoundAfterDeleted(FileRecord* f, const tree::Path& abs, tree::Found* out) {
    const tree::Path parent = tree::ParentOf(abs);
    const DeletePlace& p = PlaceOfLevel(parent);
    if (p.parent != parent) return false;
    const BlockDesc* d = p.block.Get();
    if (!d || d->file != f || d->level != 0 || p.off < d->first) return false;
    tree::Found r;
    if (!tree::SearchInBlock(f, d->block, p.off, p.path, abs, &r) || !r.result.ok()) return false;
    *out = r;
    return true;
}

namespace {

// The search of a key from the first own entry of the leaf the handle's
// hint was last in, once the hint itself no longer holds (that leaf or
// other blocks changed since): keys asked for one after another in key
// order mostly lie in that leaf or the next. The entry's path is read from
// the leaf's bytes as they stand (its context prefix and its key), so the
// answer is the full search's whenever the key does not sort before it and
// its place is found in the leaf or the next one. False otherwise, and for
// a block that is not cached (nothing is read) or is not a leaf of the tree
// below the root (the root's neighbour fields name no neighbours), and in a
// file found damaged (the search from the root meets the damage again).
bool FindFromHintLeaf(const Call& call, const tree::Path& abs, tree::Found* out) {
    const uint32_t blk = call.slot->hintBlock;
    if (blk < 2 || call.file->treeDamage || !IsCached(call.file, blk)) return false;
    const BlockDesc* d = GetBlock(call.file, blk);
    EntryView v;
    if (!d || d->level != 0 || d->used > kEntryAreaSize || d->first < 1 ||
        !ViewEntry(d->entries, d->used, d->first - 1u, &v) || v.state == kEntryClose)
        return false;
    tree::Path first = tree::ContextPath(call.file, blk, d->first);
    tree::AddSegment(&first, v.key, v.keyLength);
    return tree::SearchInBlock(call.file, blk, d->first, first, abs, out) && out->result.ok();
}

}  // namespace

tree::Found FindKey(const Call& call, const tree::Path& abs, bool* far) {
    const HandlePlace& p = *call.place;
    tree::Found r;
    const bool current =
        p.positioned && (p.stamp == call.file->treeChanges ||
                         (p.hintMode == kHintAt && p.versionBlock == call.slot->hintBlock &&
                          HintHolds(call, GetBlock(call.file, call.slot->hintBlock))));
    if (current && FindInLevelFromHint(call, abs, &r)) return r;
    // A hint before an entry stands where a search of its path stopped (a
    // level just bound: before the level's first entry), so the search goes
    // on from there as from an entry found.
    if (current &&
        ((p.hintMode == kHintAt && FoundAtHint(call, abs, &r)) ||
         (HintMayLead(p.hint, abs) && tree::SearchInBlock(call.file, call.slot->hintBlock,
                                                          call.slot->hintEntry, p.hint, abs, &r))))
        return r;
    if (far) {
        *far = true;
        if (FoundAtCatalogueEnd(call.file, abs, &r)) return r;
        *far = false;
    }
    if (FindFromHintLeaf(call, abs, &r)) return r;
    if (far) *far = true;
    return tree::Search(call.file, 0, abs);
}

bool CopyValue(FileRecord* file, uint32_t blk, const Entry& e, uint8_t* value, uint16_t* length) {
    return CopyValueFrom(GetBlock(file, blk)->entries, e, value, length);
}

}  // namespace engine

QX_EXPORT int16_t WINAPI LocalLastError(uint16_t handle) {
    using namespace engine;
    if (!SlotOf(handle)) return kRecordBadArgument;
    return PlaceOf(handle).lastError;
}
