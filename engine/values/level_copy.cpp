// Copies of whole levels, entry by entry through the record calls, so that
// the source and the target may lie in different files; a level going into
// an empty one where all its entries fit goes in as one run of bytes.
#include "engine/level_copy.h"

#include "base/block_format.h"
#include "cache/cache.h"
#include "engine/records.h"
#include "files/host_callbacks.h"
#include "records/handle_places.h"
#include "records/handle_table.h"
#include "records/level_values.h"
#include "records/record_calls.h"
#include "tree/entries.h"

namespace engine {
namespace {

// Leaves a copy's error where LocalLastError finds it.
void KeepError(uint16_t handle, int16_t error) {
    if (SlotOf(handle)) PlaceOf(handle).lastError = error;
}

// A level's entries as the puts of a copy would store them, one after
// another: read in one visit of the source, while every entry is a value or
// a key alone that fits below the target's level and all of them fit one
// block's entry area.
struct EntryRun {
    size_t around = 0;  // the target level's path: its bytes and segments
    size_t levels = 0;
    uint8_t bytes[kEntryAreaSize];
    int size = 0;
    int count = 0;
    bool whole = true;  // false: an entry the run cannot take was met

    static bool Take(void* self, const LevelEntry& e) {
        auto* run = static_cast<EntryRun*>(self);
        const int n = e.valueLength;
        if ((n == 0 && e.state == kEntrySubLevel) ||
            !EntryFits(run->around, run->levels, e.key, e.keyLength, n, false) ||
            tree::ValueEntrySize(e.key, e.keyLength, n) > kEntryAreaSize - run->size)
            return run->whole = false;
        run->size += tree::EncodeValueEntry(run->bytes + run->size, e.key, e.keyLength,
                                            n ? e.value : nullptr, n);
        ++run->count;
        return true;
    }
};

// The target handle's level when it is empty, its hint before the level's
// close: where the copy's entries go, the first put's search stop.
bool EmptyLevelClose(const Call& to, uint32_t* blk, uint16_t* at) {
    const HandlePlace& p = *to.place;
    const HandleSlot& s = *to.slot;
    if (p.hintMode != kHintBefore || p.hint.size() != p.level.size() + 1 || p.hint.back() != 0 ||
        p.hint.compare(0, p.level.size(), p.level) != 0)
        return false;
    const BlockDesc* d = GetBlock(to.file, s.hintBlock);
    Entry e;
    if (!d || d->used > kEntryAreaSize || d->first < 1 || s.hintEntry < d->first ||
        !DecodeEntry<false>(d->entries, d->used, s.hintEntry, &e) || e.state != kEntryClose)
        return false;
    *blk = s.hintBlock;
    *at = s.hintEntry;
    return true;
}

enum class AtOnce { kCopied, kGeneral, kSourceFailed };

// Copies the level of `from` into the empty level of `to` as one insert of
// the entries' bytes before its close, where the puts one by one would each
// have written in place (no split, nothing renamed above the block): the
// same bytes in the same place. kGeneral, with both handles as they were,
// when that does not hold: the copy then takes the general way. A source
// that cannot be read (its error met and reported) ends the copy as its
// first read would.
AtOnce CopyAtOnce(uint16_t from, uint16_t to) {
    const HandleSlot* source = SlotOf(from);
    CallScope target(to);
    if (!source || !target.begun() || !WriteRefusal(target).ok() || !PlaceHint(target).ok())
        return AtOnce::kGeneral;
    uint32_t blk = 0;
    uint16_t at = 0;
    if (!EmptyLevelClose(target, &blk, &at)) return AtOnce::kGeneral;
    EntryRun run;
    run.around = target.place->level.size();
    run.levels = size_t(tree::SegmentCount(target.place->level));
    // The visit moves the source's hint: kept to put back when the run fails.
    const HandlePlace place = PlaceOf(from);
    const HandleSlot slot = *source;
    const uint32_t stamp = target.file->treeChanges;
    if (!VisitLevelEntries(from, EntryRun::Take, &run)) return AtOnce::kSourceFailed;
    // The visit may write the source file's pending writes: when that is the
    // target's file too and its tree changed, the close is found again the
    // general way.
    if (run.whole && target.file->treeChanges == stamp &&
        (run.count == 0 ||
         InsertKeepingLevelPlaces(target.file, blk, at, run.bytes, run.size, run.count))) {
        if (run.count) NoteChange();
        return AtOnce::kCopied;
    }
    PlaceOf(from) = place;
    CopyHint(slot, SlotOf(from));
    return AtOnce::kGeneral;
}

struct CopyRun {
    bool progress = false;
    ProgressRef ref = nullptr;
    bool cancelled = false;
    int16_t error = 0;

    // Copies the level of handle `from` into the level of handle `to`.
    void Level(uint16_t from, uint16_t to) {
        // Without a progress display to poll at each entry, a level that
        // goes into an empty one as a run of bytes is copied so.
        if (!progress) {
            const AtOnce once = CopyAtOnce(from, to);
            if (once == AtOnce::kSourceFailed) error = LocalLastError(from);
            if (once != AtOnce::kGeneral) return;
        }
        uint8_t key[70];
        uint8_t value[kEntryAreaSize];
        uint16_t n = 0;
        while (!error && LocalNext(from, key, value, &n)) {
            if (progress && !UpdateProgress(ref, 0)) cancelled = true;
            if (n > 0 || value[0] != kEntrySubLevel) {
                error = LocalPut(to, key, n ? value : nullptr, &n);
                continue;
            }
            uint16_t inner[2] = {0, 0};
            error = LocalGetNewId(&inner[0]);
            if (!error) error = LocalGetNewId(&inner[1]);
            if (!error) error = LocalSetPtr(from, inner[0]);
            if (!error) error = LocalPutPtr(to, key, inner[1]);
            if (!error) Level(inner[0], inner[1]);
            for (uint16_t h : inner)
                if (h) LocalFreeId(h);
        }
        if (!error) error = LocalLastError(from);
    }
};

// Copies the sub-level at a's hint into the one at b's hint.
uint8_t CopyNode(uint16_t a, uint16_t b, CopyRun& run) {
    uint16_t from = 0, to = 0;
    run.error = LocalGetNewId(&from);
    if (!run.error) run.error = LocalGetNewId(&to);
    if (!run.error) run.error = LocalSetPtr(a, from);
    if (!run.error) run.error = LocalSetPtr(b, to);
    if (!run.error) run.Level(from, to);
    if (from) LocalFreeId(from);
    if (to) LocalFreeId(to);
    KeepError(b, run.error);
    return run.cancelled ? 1 : 0;
}

}  // namespace
}  // namespace engine

QX_EXPORT uint8_t WINAPI LocalCopyNode(uint16_t a, uint16_t b, uint8_t progress, ProgressRef ref) {
    engine::CopyRun run;
    run.progress = progress != 0;
    run.ref = ref;
    return engine::CopyNode(a, b, run);
}

QX_EXPORT uint8_t WINAPI LocalMakeCopy(uint16_t source, const uint8_t* sourceKey, uint16_t target,
                                       const uint8_t* targetKey, uint8_t deleteWhenMissing) {
    using namespace engine;
    uint8_t value[kEntryAreaSize];
    uint16_t n = 0;
    if (!LocalGet(source, sourceKey, value, &n)) {
        if (const int16_t error = LocalLastError(source)) {
            KeepError(target, error);
        } else if (deleteWhenMissing) {
            LocalDelete(target, targetKey);
        } else {
            const uint16_t none = 0;
            LocalPut(target, targetKey, nullptr, &none);
        }
        return 1;
    }
    if (n > 0 || value[0] != kEntrySubLevel) {
        LocalPut(target, targetKey, n ? value : nullptr, &n);
        return 1;
    }
    // The source level is bound before the target key is written: the two
    // handles may be one.
    CopyRun run;
    uint16_t from = 0, to = 0;
    run.error = LocalGetNewId(&from);
    if (!run.error) run.error = LocalGetNewId(&to);
    if (!run.error && !LocalGetPtr(source, sourceKey, from)) run.error = LocalLastError(source);
    if (!run.error) run.error = LocalPutPtr(target, targetKey, to);
    if (!run.error) run.Level(from, to);
    if (from) LocalFreeId(from);
    if (to) LocalFreeId(to);
    KeepError(target, run.error);
    return 1;  // without a progress display nothing cancels
}
