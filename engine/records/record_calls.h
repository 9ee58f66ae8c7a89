// What the record calls share (internal to the engine): the checked handle
// of a call, key paths, the hint kept by key, and damage handling.
#pragma once

#include <cstdint>
#include <cstring>

#include "base/result.h"
#include "cache/pending_writes.h"
#include "engine/records.h"
#include "records/handle_places.h"
#include "records/handle_table.h"
#include "tree/tree.h"

namespace engine {

// The handle of a record call, bound to a file.
struct Call {
    uint16_t handle = 0;
    HandleSlot* slot = nullptr;
    FileRecord* file = nullptr;
    HandlePlace* place = nullptr;
};

// An unbound handle's error (out of line: the rare way).
void RefuseCall(uint16_t handle, const HandleSlot* slot);
// False (the handle's last error set) for a handle that is not bound.
// Inline: every record call begins with it, a scan's steps millions of times.
inline bool BeginCall(uint16_t handle, Call* call) {
    HandleSlot* slot = SlotOf(handle);
    if (!slot || !slot->file) [[unlikely]] {
        RefuseCall(handle, slot);
        return false;
    }
    WritePendingWrites(slot->file);
    call->handle = handle;
    call->slot = slot;
    call->file = slot->file;
    call->place = &PlaceOf(handle);
    call->place->lastError = 0;
    return true;
}
// A record call on a handle, from its beginning (BeginCall) to its end,
// when the handle's last error becomes the call's result (ok unless End or
// Fail gave another) on whatever path it returns. A handle that is not
// bound leaves the scope unbegun: its error is set already, and the end
// touches nothing.
class CallScope : public Call {
  public:
    // place stays null when the handle is refused.
    explicit CallScope(uint16_t h) { BeginCall(h, this); }
    ~CallScope() {
        if (place) place->lastError = result_.code();
    }
    CallScope(const CallScope&) = delete;
    CallScope& operator=(const CallScope&) = delete;

    bool begun() const { return place != nullptr; }
    // The call's result, for its end.
    void Set(Result r) { result_ = r; }
    // The same, given back as the exported code.
    int16_t End(Result r) {
        result_ = r;
        return r.code();
    }
    // The same for a call that answers 0 whatever the error.
    uint8_t Fail(Result r) {
        result_ = r;
        return 0;
    }

  private:
    Result result_;
};
// The same gate for a call that reads the handle's file without BeginCall.
inline void WritePendingWritesOf(uint16_t handle) {
    if (const HandleSlot* s = SlotOf(handle); s && s->file) WritePendingWrites(s->file);
}

// The segments of a caller's key path (length byte, then segments; a
// segment of length 0 ends it). False for an empty or malformed path.
// endsEmpty tells that an empty segment ended it before its length did.
bool ParseKey(const uint8_t* key, tree::Path* rel, bool* endsEmpty = nullptr);

// The hint names an entry of the handle's own level, not of one below it.
inline bool HintInLevel(const HandlePlace& p) {
    const size_t at = p.level.size();
    if (p.hint.size() <= at || std::memcmp(p.hint.data(), p.level.data(), at) != 0) return false;
    const uint8_t len = uint8_t(p.hint[at]);
    return len != tree::kBeyondAll && at + 1 + len == p.hint.size();
}

// Ok when the call may write the file; kRecordReadOnly, the tree error
// met earlier in this session, or 10200 when blocks of the file wait for a
// journal that a full disk keeps from being written (the host told).
Result WriteRefusal(const Call& call);
// Latches a tree error met by the call: the host is told the first time
// (later meetings are not told again), and from now on the file refuses
// writes. The error is given back.
Result MeetDamage(const Call& call, Result error);

// Hints. At: on the entry of path. Before: at the first entry at or after
// path. With a position (block, entry offset, next-entry offset) or, for
// HintLost, to be found again when needed.
// Inline: every step of a walk moves the hint.
inline void HintAt(const Call& call, const tree::Path& path, uint32_t blk, uint16_t entry,
                   uint16_t next, uint8_t state) {
    HandlePlace& p = *call.place;
    if (&p.hint != &path) {
        p.hint = path;
        p.hintInLevel = false;
    }
    p.hintMode = kHintAt;
    p.positioned = true;
    p.stamp = call.file->treeChanges;
    call.slot->hintBlock = blk;
    call.slot->hintEntry = entry;
    call.slot->hintNext = next;
    call.slot->hintState = state;
}
// Whether the slot's hint position is current. Edits that moved entries
// make it stale, unless the hint is on an own entry of a block whose bytes
// have stood since a hint in it was current (KeepBlockVersion): the entry
// at that offset is then still the hint's entry, as a search would find it.
// d: the hint block's descriptor.
inline bool HintHolds(const Call& call, const BlockDesc* d) {
    const HandlePlace& p = *call.place;
    if (!p.positioned) return false;
    if (p.stamp == call.file->treeChanges) return true;
    const HandleSlot& s = *call.slot;
    return p.hintMode == kHintAt && d && p.versionBlock == s.hintBlock &&
           p.blockVersion == d->version && d->first >= 1 && s.hintEntry >= d->first;
}
// Notes the hint block's version once a step has put a current hint in it.
inline void KeepBlockVersion(const Call& call, const BlockDesc* d) {
    call.place->versionBlock = call.slot->hintBlock;
    call.place->blockVersion = d->version;
}
void HintBefore(const Call& call, const tree::Path& path, uint32_t blk, uint16_t off);
void HintLost(const Call& call, const tree::Path& path, uint8_t mode);
// The hint where a search stopped without finding.
void HintStop(const Call& call, const tree::Path& searched, const tree::Found& r);
// Makes the slot's hint position current; the search's error when the tree
// cannot be followed.
Result PlaceHint(const Call& call);
// The search of a key from the handle's hint within its block (keys that
// continue the last one), else from the root. A put's search gives `far`:
// it then tries the end of the key's catalogue level noted by an earlier
// put before the ways that read more, and *far tells whether the answer
// came from there or from the root (the search the note saves).
tree::Found FindKey(const Call& call, const tree::Path& abs, bool* far = nullptr);

// The search of the key the hint stands on, answered from the hint's entry
// (the caller has checked that the hint is current); false when the key is
// another or the entry does not carry it.
bool FoundAtHint(const Call& call, const tree::Path& abs, tree::Found* out);

// The place of a sub-level entry read or put lately (a record's level read
// whole, as deleting a record does before it deletes the level; a level just
// put, bound next): a delete or a level binding of the same path finds it
// there without a search while the block's bytes stand (its descriptor's
// version unchanged). One place, of any file.
void NoteLevelPlace(FileRecord* f, const tree::Path& abs, uint32_t blk, uint16_t off);
bool LevelAtPlace(FileRecord* f, const tree::Path& abs, tree::Found* out);
// tree::InsertInPlace, the places noted in the block before p staying
// good: the insert leaves the entries there where they were.
bool InsertKeepingLevelPlaces(FileRecord* f, uint32_t blk, uint16_t p, const uint8_t* bytes, int n,
                              int edits);

// Where deletes left off: for parent levels (a table of fixed size by the
// level's hash), the entry that followed the last one deleted there, in its
// leaf, while the leaf's bytes stand. A delete of a later key of the same level (keys deleted in
// ascending order) is searched from there, in that leaf and the next.
void NoteDeletedAt(FileRecord* f, const tree::Path& abs, uint32_t blk, uint16_t off);
bool FoundAfterDeleted(FileRecord* f, const tree::Path& abs, tree::Found* out);

// Where puts left the end of a catalogue level (catalogue_ends.cpp): the
// entry put at (blk, off), whose path is abs, is noted when the closes of
// the levels around it up to its first segment's follow it (in its leaf or
// first in the next); the note's number, -1 when it was not. A search of a
// later path of that catalogue level is answered from there (as the full
// search would answer it) while the leaf's bytes stand; false otherwise.
ENGINE_INTERNAL int16_t NoteCatalogueEnd(FileRecord* f, const tree::Path& abs, uint32_t blk,
                                         uint16_t off);
ENGINE_INTERNAL bool FoundAtCatalogueEnd(FileRecord* f, const tree::Path& abs, tree::Found* out);
// Whether note n still names the entry at (blk, off) of the file, its leaf
// unchanged since. An insert that puts entries just before the close that
// follows that entry (in its block) leaves the same closes after the last
// of them: MoveCatalogueEnd then moves the note to it, (d, off) and path,
// without looking at the closes again.
bool CatalogueEndAt(int16_t n, const FileRecord* f, uint32_t blk, uint16_t off);
void MoveCatalogueEnd(int16_t n, const BlockDesc* d, uint16_t off, const tree::Path& path);
// Whether FoundAtCatalogueEnd answers (on unless a test compares the routes).
ENGINE_INTERNAL extern bool catalogueEndsUsed;

// LocalDelete of the absolute path once it is searched (at: where the
// search stopped), for a call whose handle takes writes: the entry with its
// sub-level goes, and the handle is left as LocalDelete leaves it. Whether
// the entry was there.
uint8_t DeleteFound(CallScope& call, const tree::Path& abs, const tree::Found& at);

// Keeps the caller's key path (length byte first) as the handle's cached key
// when it fits, else leaves none.
inline void KeepCachedKey(const Call& call, const uint8_t* key) {
    call.slot->cachedKey[0] = 0;
    if (key[0] < sizeof call.slot->cachedKey) std::memcpy(call.slot->cachedKey, key, 1u + key[0]);
}

// Copies an entry's value out as LocalGet, LocalNext and LocalPrev give it.
// False for a value of 256 bytes or more asked for as a length-prefixed string.
bool CopyValue(FileRecord* file, uint32_t blk, const Entry& e, uint8_t* value, uint16_t* length);
// The same from the value's bytes (valueLength of them) and the entry's
// state (what an entry without a value gives as its one byte). Inline, as
// the next ones: every step of a walk hands out a key and a value.
[[gnu::always_inline]] inline bool CopyValueBytes(const uint8_t* bytes, uint16_t valueLength,
                                                  uint8_t state, uint8_t* value, uint16_t* length) {
    // A value lies within one block's entry area: callers' buffers hold that much.
    if (valueLength > kEntryAreaSize) return false;
    if (length) {
        *length = valueLength;
        if (value) {
            if (valueLength == 0)
                value[0] = state;
            else if (valueLength > 32 && valueLength <= 64)  // many field values
                CopyTwo<32>(value, bytes, valueLength);
            else
                CopyShort(value, bytes, valueLength);
        }
        return true;
    }
    if (valueLength > 255) return false;
    if (value) {
        value[0] = static_cast<uint8_t>(valueLength);
        if (valueLength == 0)
            value[1] = state;
        else
            CopyShort(value + 1, bytes, valueLength);
    }
    return true;
}
// Where an entry's value lies in its block's entry area (the area itself
// for an entry without one).
inline const uint8_t* ValueBytes(const uint8_t* area, const Entry& e) {
    return e.valueLength ? area + e.valueOffset - 1 : area;
}
// The same from the entry area of the entry's block.
inline bool CopyValueFrom(const uint8_t* area, const Entry& e, uint8_t* value, uint16_t* length) {
    return CopyValueBytes(ValueBytes(area, e), e.valueLength, e.state, value, length);
}
// A key (length bytes at k) as the one-segment path LocalNext gives:
// length byte, key length, key.
inline void CopyKeyOut(const uint8_t* k, uint8_t length, uint8_t* key) {
    key[0] = uint8_t(length + 1);
    key[1] = length;
    CopyShort(key + 2, k, length);
}
inline void CopyKeyOut(const Entry& e, uint8_t* key) {
    if (key) CopyKeyOut(e.key, e.keyLength, key);
}

// Whether an entry of the key with a value of vlen bytes (or, asLevel, an
// empty sub-level named by it) fits the format and a block, below levels
// whose path takes `around` bytes in `levels` segments (their own names
// checked by the caller). A put refuses what does not fit.
bool EntryFits(size_t around, size_t levels, const uint8_t* key, int klen, int vlen, bool asLevel);
// Puts the value (or an empty sub-level) under the absolute path; the
// result as LocalPut gives it. `stop`, when given, is where a search of the
// path would stop (the first try takes it instead of searching).
Result PutPath(const Call& call, const tree::Path& abs, const uint8_t* value, int vlen,
               bool asLevel, const tree::Found* stop = nullptr);
// Where a search of abs (a key of the handle's level) stops when the key
// sorts after the hint's entry and the level's close comes next: false when
// that cannot be told from the hint's block (and the next one) as they stand.
bool CloseAfterHint(const Call& call, const tree::Path& abs, tree::Found* out);
// Where a search stopped at the level's close that ends its block (as
// CloseAfterHint tells it, abs a key of the handle's level), and the value
// does not fit that block: the insert the tree would make, without its
// general steps. The close moves to a new block chained after it, behind
// the same context prefix, the entry goes in before the close there, and
// the new block is named in its parent; *out as InsertPath gives it. False,
// with nothing changed, when the block or the split's placement rule asks
// for anything else.
bool PlaceInNewBlock(const Call& call, const tree::Found& stop, const tree::Path& abs,
                     const uint8_t* value, int vlen, tree::Placed* out);
// LocalPut of a value under a caller's key that sorts just after the
// hint's entry (the next key of a load in key order), when its entries fit
// the hint's block: written there, the hint moved to it; false, nothing
// changed, when the put needs the general way.
bool PutKeyAfterHint(const Call& call, const uint8_t* key, const uint8_t* value, int vlen);
// Joins the file's half-empty leaves with a progress display; blocks freed.
int SqueezeFile(FileRecord* file);

// Moves the blocks in use below the free ones and cuts the file after them
// (LocalCompress, and the last step of LocalVerify): ok, or 2, or the
// journal's 10200 or 10199 when it cannot hold the cut (the free blocks
// then all stay chained: the file is whole either way).
Result ReleaseUnusedBlocks(FileRecord* file);

}  // namespace engine
