// The memory wrappers: the toolbox's memory manager with results returned.
#include "app/support/memory_calls.h"

#include "toolbox/memory.h"

namespace {

// The memory manager's flag for zero-filled blocks.
constexpr int32_t kClearBlock = 64;

}  // namespace

// The manager reports a status and hands the block back through its first argument. A nonzero
// status becomes nullptr here, so callers test the result and not a code.
Handle NewHandle(uint32_t size) {
    Handle h = nullptr;
    return MemNewHandle(&h, size, 0) == 0 ? h : nullptr;
}

Handle NewHandleClear(uint32_t size) {
    Handle h = nullptr;
    return MemNewHandle(&h, size, kClearBlock) == 0 ? h : nullptr;
}

Ptr NewPtr(uint32_t size) {
    Ptr p = nullptr;
    return MemNewPtr(&p, size, 0) == 0 ? p : nullptr;
}

Ptr NewPtrClear(uint32_t size) {
    Ptr p = nullptr;
    return MemNewPtr(&p, size, kClearBlock) == 0 ? p : nullptr;
}

void DisposeHandle(Handle h) {
    // Null is skipped, so callers may dispose of a handle they never obtained.
    if (h) MemDisposeHandle(h);
}
void DisposePtr(Ptr p) {
    if (p) MemDisposePtr(p);
}
void HLock(Handle h) {
    MemSetHandleLock(h, 1);
}
void HUnlock(Handle h) {
    MemSetHandleLock(h, 0);
}
// Does nothing with the handle; the call exists so that its callers still build.
void HNoPurge(Handle) {}
Ptr StripAddress(Ptr p) {
    return p;
}
void MoveHHi(Handle h) {
    MemMoveHandleHigh(h);
}

uint32_t GetHandleSize(Handle h) {
    // Starting from 0 gives a defined answer even if the call writes nothing.
    uint32_t size = 0;
    MemGetHandleSize(h, &size);
    return size;
}

// Returns nothing, so a caller that must know the outcome reads MemError next, as GrowHandle does.
void SetHandleSize(Handle h, uint32_t size) {
    MemSetHandleSize(h, size);
}
// Source comes first, the reverse of memcpy.
void BlockMove(const void* source, void* destination, int32_t count) {
    MemBlockMove(source, destination, count);
}
void BlockMoveData(const void* source, void* destination, int32_t count) {
    MemBlockMove(source, destination, count);
}
OSErr MemError() {
    return MemLastError();
}

int8_t HGetState(Handle h) {
    int8_t state = 0;
    MemGetHandleState(h, &state);
    return state;
}

void HSetState(Handle h, int8_t state) {
    MemSetHandleState(h, state);
}

int32_t Munger(Handle h, int32_t offset, const void* pattern, int32_t patternLength,
               const void* replacement, int32_t replacementLength) {
    return MemMunger(h, offset, pattern, patternLength, replacement, replacementLength);
}

void NewOrDisposeHandle(Handle* h, bool create) {
    // A handle that already exists is kept, and a disposed one is set to null, so repeating either
    // request changes nothing.
    if (create) {
        if (!*h) *h = NewHandle(0);
    } else if (*h) {
        DisposeHandle(*h);
        *h = nullptr;
    }
}

OSErr GrowHandle(Handle h, int32_t change) {
    // The sum is taken in 64 bits so that a shrink past zero shows as negative: size 10 with
    // change -12 gives -2 and paramErr, with the block untouched. In 32 unsigned bits it would
    // wrap to a huge size.
    const int64_t size = int64_t(GetHandleSize(h)) + change;
    if (size < 0) return paramErr;
    SetHandleSize(h, uint32_t(size));
    return MemError();
}
