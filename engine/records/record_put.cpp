// LocalPut and LocalDelete.
#include <cstring>
#include <vector>

#include "base/block_format.h"
#include "cache/cache.h"
#include "files/host_callbacks.h"
#include "records/level_values.h"
#include "records/record_calls.h"

namespace engine {

bool EntryFits(size_t around, size_t levels, const uint8_t* key, int klen, int vlen, bool asLevel) {
    if (klen > (asLevel ? tree::kMaxLevelKey : tree::kMaxKey) || ReservedKey(key, klen))
        return false;
    if (vlen > kEntryAreaSize) return false;
    const int size = asLevel ? klen + 2 : tree::ValueEntrySize(key, klen, vlen);
    if (around + size_t(size) > kEntryAreaSize) return false;
    // A block that begins with this entry is named in the level above by an
    // entry of the same path (the opens, their closes and a 4-byte block
    // number). Two such names must fit in one index block, or every split
    // there would need a further level above it, without end.
    const size_t name = around + levels + size_t(tree::ValueEntrySize(key, klen, 4));
    return 2 * name <= kEntryAreaSize;
}

namespace {

using tree::Path;

// Whether the path's keys fit the format and its last entry a block, with
// the context prefix the levels around it need.
bool Fits(const Path& abs, int vlen, bool asLevel) {
    const auto segs = tree::SplitPath(abs);
    for (size_t i = 0; i + 1 < segs.size(); ++i)
        if (segs[i].len > tree::kMaxLevelKey || ReservedKey(segs[i].key, segs[i].len)) return false;
    const auto& last = segs.back();
    // The levels around the last entry: the path up to its last segment.
    const size_t around = size_t(last.key - reinterpret_cast<const uint8_t*>(abs.data())) - 1;
    return EntryFits(around, segs.size() - 1, last.key, last.len, vlen, asLevel);
}

// Puts back the value a replace deleted before its insert found no room
// (it stood in the tree just before, so it mostly fits again).
void PutBack(FileRecord* file, const Path& abs, const std::vector<uint8_t>& old) {
    const tree::Found r = tree::Search(file, 0, abs);
    if (!r.result.ok() || r.found || r.blocked) return;
    const int n = static_cast<int>(old.size());
    if (tree::InsertPath(file, r.blk, r.off, abs, r.matched, old.data(), n, false).result.ok())
        NoteChange();
}

}  // namespace

Result PutPath(const Call& call, const Path& abs, const uint8_t* value, int vlen, bool asLevel,
               const tree::Found* stop) {
    using namespace tree;
    if (const Result refusal = WriteRefusal(call); !refusal.ok()) return refusal;
    if (!Fits(abs, vlen, asLevel)) return kRecordBadArgument;
    FileRecord* file = call.file;
    std::vector<uint8_t> replaced;  // the value a replace deleted
    bool replacing = false;
    for (int attempt = 0;; ++attempt) {
        bool far = false;
        Found r = attempt == 0 && stop ? *stop : FindKey(call, abs, &far);
        if (!r.result.ok()) return MeetDamage(call, kErrPutPath);
        if (r.found && !asLevel && r.state == kEntryPlain) {
            // The same length in the same form: overwritten in place.
            BlockDesc* d = GetBlock(file, r.blk);
            Entry e;
            if (DecodeEntry(d->entries, d->used, r.off, &e) && !e.longForm &&
                e.valueLength == vlen) {
                if (vlen) std::memcpy(d->entries + e.valueOffset - 1, value, size_t(vlen));
                MarkDirty(d);
                NoteChange();
                call.place->catalogueEnd = -1;
                HintAt(call, abs, r.blk, r.off, r.nextOff, kEntryPlain);
                return {};
            }
        }
        if (r.found || r.blocked) {
            const Path gone = r.found ? abs : PathPrefix(abs, r.matched);
            Entry old;
            const BlockDesc* at = GetBlock(file, r.blk);
            if (r.found && r.state == kEntryPlain &&
                DecodeEntry(at->entries, at->used, r.off, &old)) {
                const uint8_t* v = at->entries + old.valueOffset - 1;
                replaced.assign(v, v + old.valueLength);
                replacing = true;
            }
            if (const Result del = DeleteExtent(file, 0, gone); Damaged(del))
                return MeetDamage(call, kErrPutPath);
            r = Search(file, 0, abs);
            if (!r.result.ok() || r.found || r.blocked) return MeetDamage(call, kErrPutPath);
        }
        Placed at;
        if (!(attempt == 0 && stop && !asLevel && PlaceInNewBlock(call, r, abs, value, vlen, &at)))
            at = InsertPath(file, r.blk, r.off, abs, r.matched, value, vlen, asLevel);
        if (Damaged(at.result)) return MeetDamage(call, kErrPutPath);
        if (at.result == kErrFileFull && file->treeDamage) {
            // No new block could be had without overwriting a live one.
            HintLost(call, abs, kHintBefore);
            return file->treeDamage;
        }
        if (at.result == kErrFileFull) {
            // Write everything, join half-empty leaves and try again; then
            // tell the host, whose alert may make room, and try once more.
            if (attempt == 0) {
                LocalFlushBuffers();
                SqueezeFile(file);
            } else {
                ReportToHost(kErrFileFull, file->spec);
            }
            if (attempt < 2) continue;
            if (replacing) PutBack(file, abs, replaced);
            HintLost(call, abs, kHintBefore);
            return kErrFileFull;
        }
        NoteChange();
        // A put at the end of a level inside a catalogue level (a load in
        // key order) that the hint did not lead to notes where that
        // catalogue level now ends.
        call.place->catalogueEnd = far && !asLevel && r.matched >= 1 && r.state == kEntryClose
                                       ? NoteCatalogueEnd(file, abs, at.blk, at.off)
                                       : int16_t(-1);
        BlockDesc* d = GetBlock(file, at.blk);
        Entry e;
        DecodeEntry(d->entries, d->used, at.off, &e);
        if (asLevel) {
            Path start = abs;
            start.push_back('\0');
            HintBefore(call, start, at.blk, e.nextOffset);
            // A new level is mostly bound next (a new record's values go in
            // at its commit): its entry is found here while its block stands.
            NoteLevelPlace(file, abs, at.blk, at.off);
        } else {
            HintAt(call, abs, at.blk, at.off, e.nextOffset, kEntryPlain);
        }
        return {};
    }
}

}  // namespace engine

namespace engine {
namespace {

// LocalPut; with `closeNext`, the key is taken to sort just before the
// level's close, after the hint's entry, and that is checked first.
int16_t Put(uint16_t handle, const uint8_t* key, const uint8_t* value, const uint16_t* length,
            bool closeNext) {
    CallScope call(handle);
    if (!call.begun()) return kRecordBadArgument;
    const uint8_t* bytes = nullptr;
    int vlen = 0;
    bool valueMissing = false;
    if (length) {
        bytes = value;
        vlen = *length;
        valueMissing = vlen && !value;
    } else if (value) {
        bytes = value + 1;
        vlen = value[0];
    }
    if (!valueMissing && PutKeyAfterHint(call, key, bytes, vlen)) {
        KeepCachedKey(call, key);
        return kRecordDone;
    }
    tree::Path rel;
    bool asLevel = false;
    if (!ParseKey(key, &rel, &asLevel) || valueMissing) return call.End(kRecordBadArgument);
    const tree::Path abs = call.place->level + rel;
    tree::Found stop;
    const bool known = closeNext && !asLevel && CloseAfterHint(call, abs, &stop);
    const Result result = PutPath(call, abs, bytes, vlen, asLevel, known ? &stop : nullptr);
    if (result.ok()) {
        KeepCachedKey(call, key);
    }
    return call.End(result);
}

}  // namespace

int16_t PutBeforeClose(uint16_t handle, const uint8_t* key, const uint8_t* value, uint16_t length) {
    return Put(handle, key, value, &length, true);
}

uint8_t DeleteFound(CallScope& call, const tree::Path& abs, const tree::Found& at) {
    bool found = false;
    const Result r = tree::DeleteExtentAt(call.file, 0, abs, at, &found);
    HintLost(call, abs, kHintBefore);
    if (tree::Damaged(r)) return call.Fail(MeetDamage(call, kErrDeletePath));
    if (found) NoteChange();
    if (r == kErrFileFull) {
        ReportToHost(kErrFileFull, call.file->spec);
        call.Set(kErrFileFull);
    }
    return found ? 1 : 0;
}

}  // namespace engine

QX_EXPORT int16_t WINAPI LocalPut(uint16_t handle, const uint8_t* key, const uint8_t* value,
                                  const uint16_t* length) {
    return engine::Put(handle, key, value, length, false);
}

QX_EXPORT uint8_t WINAPI LocalDelete(uint16_t handle, const uint8_t* key) {
    using namespace engine;
    CallScope call(handle);
    if (!call.begun()) return 0;
    tree::Path rel;
    if (!ParseKey(key, &rel)) return call.Fail(kRecordBadArgument);
    if (const Result refusal = WriteRefusal(call); !refusal.ok()) return call.Fail(refusal);
    const tree::Path abs = call.place->level + rel;
    // The entry is searched from the handle's hint, as a get would find it,
    // unless it is a level just read.
    tree::Found at;
    if (!LevelAtPlace(call.file, abs, &at) && !FoundAfterDeleted(call.file, abs, &at))
        at = FindKey(call, abs);
    const uint8_t deleted = DeleteFound(call, abs, at);
    if (deleted) NoteDeletedAt(call.file, abs, at.blk, at.off);
    return deleted;
}
