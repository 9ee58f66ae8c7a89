// Handle states: lock counts, saved states and fixed handles.
//
// A relocatable handle is locked and unlocked by its count (0 to 255). A
// fixed handle (made by MemMoveHandleHigh) ignores single locks and unlocks;
// each full unlock releases it by one count, and at count 0 it is
// relocatable again.
#include "core/memory_zone.h"

using namespace qxmem;

namespace {

// One lock or unlock step of a relocatable handle; false when nothing changed.
bool lockOnce(HandleSlot* s) {
    if ((s->flags & kFixed) || lockCount(s) >= kMaxLocks) return false;
    s->master.control += kLockUnit;
    return true;
}

bool unlockOnce(HandleSlot* s) {
    if ((s->flags & kFixed) || lockCount(s) == 0) return false;
    s->master.control -= kLockUnit;
    return true;
}

// The logical size comes back from the slack word, so a size set through the
// Ptr calls while the handle was fixed is kept.
void releaseFixed(Zone& z, HandleSlot* s) {
    auto key = reinterpret_cast<uintptr_t>(s->master.data);
    const FixedBlock* block = z.fixed.find(key);
    QX_ASSERT(block && block->owner == s);  // a fixed handle's data is registered
    size_t size = sizeFromSlack(s->master.data, block->allocated);
    QX_ASSERT(lockCount(s) >= 1);  // a fixed handle's count is at least 1
    s->master.control -= kLockUnit;
    if (lockCount(s) == 0) {
        s->flags &= ~kFixed;
        z.fixed.erase(key);
    }
    setHandleSize(s, static_cast<uint32_t>(size));
}

void fullUnlock(HandleSlot* s) {
    if (s->flags & kFixed)
        releaseFixed(*g_zone, s);
    else
        s->master.control &= kSizeMask;
}

}  // namespace

QXTOOLS_API int32_t MemSetHandleLock(Handle h, int16_t request) {
    setError(noErr);
    HandleSlot* s = findSlot(g_zone, h);
    if (!s) return noErr;
    if (request > 0)
        lockOnce(s);
    else if (request < 0)
        unlockOnce(s);
    else
        fullUnlock(s);
    return noErr;
}

QXTOOLS_API int32_t MemGetHandleState(Handle h, int8_t* state) {
    setError(noErr);
    HandleSlot* s = findSlot(g_zone, h);
    uint32_t count = s ? lockCount(s) : 127;
    *state = static_cast<int8_t>(count > 127 ? 127 : count);
    return noErr;
}

// Only the full-unlock path (state 0) resets the last error; the single steps
// leave it as it stood. The steps end when one changes nothing (a fixed
// handle, a negative state), so a state the handle cannot reach never hangs.
QXTOOLS_API int32_t MemSetHandleState(Handle h, int32_t state) {
    int want = static_cast<int8_t>(state & 0xFF);
    HandleSlot* s = findSlot(g_zone, h);
    if (s && static_cast<int>(lockCount(s)) == want) return g_lastError;
    if (want == 0) return MemSetHandleLock(h, 0);
    while (s && static_cast<int>(lockCount(s)) != want) {
        bool stepped = static_cast<int>(lockCount(s)) < want ? lockOnce(s) : unlockOnce(s);
        if (!stepped) break;
    }
    return g_lastError;
}

QXTOOLS_API int32_t MemMoveHandleHigh(Handle h) {
    setError(noErr);
    HandleSlot* s = findSlot(g_zone, h);
    if (!s || (s->flags & kFixed)) return noErr;
    // All blocks come from one heap, so the data stays where it is: fixing it
    // means registering it as a non-relocatable block with its slack word.
    size_t size = handleSize(s);
    FixedBlock block{s->capacity, allocatedFor(s->capacity, size), s};
    if (!g_zone->fixed.insert(reinterpret_cast<uintptr_t>(s->master.data), block))
        return noErr;  // no memory to register it: it stays relocatable
    writeSlack(s->master.data, block.allocated, size);
    s->flags |= kFixed;
    if (lockCount(s) < kMaxLocks) s->master.control += kLockUnit;
    return noErr;
}
