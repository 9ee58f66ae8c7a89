// Long values and level copies on local slots.
#include "app/records/long_value_slots.h"

#include "app/shell/errors.h"
#include "engine/level_copy.h"
#include "engine/records.h"
#include "records/slot_internal.h"

using slots::Slot;
using slots::internal::Entry;
using slots::internal::IsLocal;

namespace {

// Reads and writes long values and copies levels by passing the slots' engine handles to the
// engine's Local routines. The forms taking a key and a handle pack them into BigValueParams here
// and go on to the Record forms, which refuse slots that are not local and fill in engineHandle.
// Writes and copies run with HostBusyCount raised; reads do not.
BigValueParams ParamsFor(const uint8_t* key, Handle handle) {
    BigValueParams p{};
    p.key = key;
    p.handle = handle;
    p.memoryKind = kBigMemoryHandle;
    return p;
}

}  // namespace

bool SlotBigGetRecord(Slot slot, BigValueParams* params) {
    const slots::FileSlot& s = Entry(slot);
    if (!IsLocal(s)) return false;
    // Overwrites whatever handle the caller left in params; the slot alone decides.
    params->engineHandle = s.handle;
    return LocalBigGet(params) != 0;
}

bool SlotBigGet(Slot slot, const uint8_t* key, Handle* handle, int32_t* length) {
    // *handle is read as well as written, so it must hold a value before the call.
    BigValueParams p = ParamsFor(key, *handle);
    p.tryPlain = key != nullptr;
    const bool found = SlotBigGetRecord(slot, &p);
    *handle = p.handle;
    *length = found ? p.length : 0;
    return found;
}

void SlotBigPutRecord(Slot slot, BigValueParams* params) {
    const slots::FileSlot& s = Entry(slot);
    // Nothing is returned, so a caller is not told that the value was not written.
    if (!IsLocal(s)) return;
    params->engineHandle = s.handle;
    // Counted up and down rather than set and cleared, so an outer busy stretch stays busy
    // afterwards.
    ++HostBusyCount;
    LocalBigPut(params);
    --HostBusyCount;
}

void SlotBigPut(Slot slot, const uint8_t* key, Handle handle, int32_t length) {
    BigValueParams p = ParamsFor(key, handle);
    p.length = length;
    p.forceLong = 1;
    SlotBigPutRecord(slot, &p);
}

void SlotCopyNode(Slot a, Slot b) {
    SlotCopyNodeWithProgress(a, b, nullptr);
}

bool SlotCopyNodeWithProgress(Slot a, Slot b, ProgressRef progress) {
    ++HostBusyCount;
    // True means cancelled, not copied. Without a progress reference the engine is told to show
    // none.
    const bool cancelled =
        LocalCopyNode(Entry(a).handle, Entry(b).handle, progress != nullptr, progress) != 0;
    --HostBusyCount;
    return cancelled;
}

void SlotMakeCopy(Slot a, Slot b, const uint8_t* key) {
    SlotMakeCopyKey(a, key, b, key, true);
}

void SlotMakeCopyKey(Slot a, const uint8_t* sourceKey, Slot b, const uint8_t* targetKey,
                     bool deleteWhenMissing) {
    const uint16_t target = Entry(b).handle;
    ++HostBusyCount;
    // The engine answers "not cancelled" here; whether the copy went through
    // is the target's last error.
    LocalMakeCopy(Entry(a).handle, sourceKey, target, targetKey, deleteWhenMissing);
    --HostBusyCount;
    ReportFileAlert(LocalLastError(target) == 0, a);
}
