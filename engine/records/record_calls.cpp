// The shared steps of the record calls.
#include "records/record_calls.h"

#include <cstring>

#include "base/block_format.h"
#include "cache/journal.h"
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
    if (call.file->treeDamage) {
        ReportToHost(error.code(), call.file->spec);
    } else {
        NoteDamage(call.file, error.code());
    }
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

tree::Found FindKey(const Call& call, const tree::Path& abs) {
    const HandlePlace& p = *call.place;
    tree::Found r;
    if (p.positioned && p.stamp == call.file->treeChanges && p.hintMode == kHintAt &&
        (FoundAtHint(call, abs, &r) || tree::SearchInBlock(call.file, call.slot->hintBlock,
                                                           call.slot->hintEntry, p.hint, abs, &r)))
        return r;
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
