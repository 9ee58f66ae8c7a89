// Copies of whole levels, entry by entry through the record calls, so that
// the source and the target may lie in different files.
#include "engine/level_copy.h"

#include "base/block_format.h"
#include "engine/records.h"
#include "files/host_callbacks.h"
#include "records/handle_places.h"
#include "records/handle_table.h"
#include "tree/entries.h"

namespace engine {
namespace {

// Leaves a copy's error where LocalLastError finds it.
void KeepError(uint16_t handle, int16_t error) {
    if (SlotOf(handle)) PlaceOf(handle).lastError = error;
}

struct CopyRun {
    bool progress = false;
    ProgressRef ref = nullptr;
    bool cancelled = false;
    int16_t error = 0;

    // Copies the level of handle `from` into the level of handle `to`.
    void Level(uint16_t from, uint16_t to) {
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
