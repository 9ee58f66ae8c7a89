// LocalGet: the key searched from the handle's hint or from the root.
#include <cstring>

#include "files/host_callbacks.h"
#include "records/record_calls.h"

// Looks up the key below the handle's level and copies its value out, leaving the hint on the
// entry or where the search stopped.
QX_EXPORT uint8_t WINAPI LocalGet(uint16_t handle, const uint8_t* key, uint8_t* value,
                                  uint16_t* length) {
    using namespace engine;
    CallScope call(handle);
    if (!call.begun()) return 0;
    tree::Path rel;
    if (!ParseKey(key, &rel)) return call.Fail(kRecordBadArgument);
    const tree::Path abs = call.place->level + rel;
    const tree::Found r = FindKey(call, abs);
    if (!r.result.ok()) return call.Fail(MeetDamage(call, kErrGetPtrPath));
    if (!r.found) {
        // A missing key is no error: the answer is 0 and the last error stays ok.
        HintStop(call, abs, r);
        return 0;
    }
    Entry e;
    BlockDesc* d = GetBlock(call.file, r.blk);
    if (!DecodeEntry(d->entries, d->used, r.off, &e)) return 0;
    HintAt(call, abs, r.blk, r.off, r.nextOff, r.state);
    // Must follow HintAt, whose block number it copies from the slot.
    KeepBlockVersion(call, d);
    KeepCachedKey(call, key);
    // With length null, a 300-byte value answers 0, though the hint has already moved.
    return CopyValue(call.file, r.blk, e, value, length) ? 1 : 0;
}
