// Ptrs: non-relocatable blocks. They never move; a resize happens in place,
// within the capacity the block was given.
#include <cstdlib>

#include "core/memory_zone.h"

using namespace qxmem;

QXTOOLS_API int32_t MemNewPtr(Ptr* out, uint32_t size, int32_t clear) {
    *out = nullptr;
    Zone* z = openZone();
    if (!z || growthRefused()) return setError(memFullErr);
    size_t capacity = roundCapacity(size_t{size} + 2);
    Ptr data = z->blocks.take(capacity, (clear & 0xFFFF) != 0);
    FixedBlock block{capacity, allocatedFor(capacity, size), nullptr};
    if (!data || !z->fixed.insert(reinterpret_cast<uintptr_t>(data), block)) {
        if (data) z->blocks.give(data, capacity);
        return setError(memFullErr);
    }
    writeSlack(data, block.allocated, size);
    *out = data;
    return setError(noErr);
}

// A fixed handle's data answers to the Ptr calls for its size, but only its
// handle may free it: disposing of it here would leave the master record
// pointing at freed memory.
QXTOOLS_API int32_t MemDisposePtr(Ptr p) {
    FixedBlock* b = findFixed(g_zone, p);
    if (!b || b->owner) return setError(memWZErr);
    size_t capacity = b->capacity;
    g_zone->fixed.erase(reinterpret_cast<uintptr_t>(p));
    g_zone->blocks.give(p, capacity);
    return setError(noErr);
}

QXTOOLS_API int32_t MemGetPtrSize(Ptr p, uint32_t* size) {
    FixedBlock* b = findFixed(g_zone, p);
    *size = b ? static_cast<uint32_t>(sizeFromSlack(p, b->allocated)) : 0;
    return setError(b ? noErr : memWZErr);
}

// On a fixed handle's data the handle's size limit applies and the control
// word follows the new size.
QXTOOLS_API int32_t MemSetPtrSize(Ptr p, uint32_t size) {
    FixedBlock* b = findFixed(g_zone, p);
    if (!b) return setError(memWZErr);
    if (b->owner && size > kMaxHandleSize) return setError(memFullErr);
    OSErr err = resizeFixed(p, *b, size);
    if (err == noErr && b->owner) setHandleSize(b->owner, size);
    return setError(err);
}
