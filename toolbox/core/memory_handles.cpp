// Handles: allocation, disposal and size.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "core/memory_zone.h"

namespace qxmem {

OSErr resizeHandle(Zone& z, HandleSlot* s, size_t size) {
    if (size > kMaxHandleSize) return memFullErr;
    // Only growth can be refused here; a shrink goes ahead.
    if (size > handleSize(s) && growthRefused()) return memFullErr;
    Ptr data = s->master.data;
    // A fixed handle's data must stay at its address, so it takes the in-place resize.
    if (s->flags & kFixed) {
        FixedBlock* block = z.fixed.find(reinterpret_cast<uintptr_t>(data));
        QX_ASSERT(block && block->owner == s);  // a fixed handle's data is registered
        OSErr err = resizeFixed(data, *block, size);
        if (err == noErr) setHandleSize(s, static_cast<uint32_t>(size));
        return err;
    }
    size_t need = size + 2;
    // For example, 100 bytes need 102 and get capacity 112. Growing to 111 needs 113, so the block
    // becomes 128. Shrinking to 50 would give 64, and twice that exceeds 112, so the block stays;
    // shrinking to 40 gives 48 and moves it.
    size_t capacity = roundCapacity(need);
    // Grow past the capacity, or give memory back once less than half is used.
    if (need > s->capacity || capacity * 2 <= s->capacity) {
        Ptr moved = z.blocks.takeWaiting(capacity);
        if (moved) {
            // The control word still holds the old size here, so the smaller of the two sizes
            // bounds the copy.
            std::memcpy(moved, data, std::min<size_t>(handleSize(s), size));
            z.blocks.give(data, s->capacity);
        } else {
            moved = static_cast<Ptr>(std::realloc(data, capacity));
        }
        if (moved) {
            // The handle itself stays valid, but a data pointer taken from it earlier may now be
            // stale.
            s->master.data = moved;
            s->capacity = static_cast<uint32_t>(capacity);
        } else if (need > s->capacity) {
            return memFullErr;  // a failed shrink just keeps the larger block
        }
    }
    QX_ASSERT(size + 2 <= s->capacity);
    setHandleSize(s, static_cast<uint32_t>(size));
    return noErr;
}

}  // namespace qxmem

using namespace qxmem;

QXTOOLS_API int32_t MemNewHandle(Handle* out, uint32_t size, int32_t clear) {
    *out = nullptr;
    Zone* z = size <= kMaxHandleSize ? openZone() : nullptr;
    if (!z || growthRefused()) return setError(memFullErr);
    size_t capacity = roundCapacity(size + 2);
    // Only the low 16 bits of clear count.
    Ptr data = z->blocks.take(capacity, (clear & 0xFFFF) != 0);
    HandleSlot* s = data ? takeSlot(*z) : nullptr;
    if (!s) {
        // Without a slot nothing would own the block, so it goes back to the cache.
        if (data) z->blocks.give(data, capacity);
        return setError(memFullErr);
    }
    s->master.data = data;
    // The control word starts as the bare size, which means a lock count of 0.
    s->master.control = size;
    s->capacity = static_cast<uint32_t>(capacity);
    s->flags = kLive;
    *out = &s->master.data;
    return setError(noErr);
}

QXTOOLS_API int32_t MemDisposeHandle(Handle h) {
    HandleSlot* s = findSlot(g_zone, h);
    if (!s) return setError(memWZErr);
    // The registration is keyed by the data address, so it goes before the block is given back and
    // the slot released.
    if (s->flags & kFixed) g_zone->fixed.erase(reinterpret_cast<uintptr_t>(s->master.data));
    g_zone->blocks.give(s->master.data, s->capacity);
    releaseSlot(*g_zone, s);
    return setError(noErr);
}

QXTOOLS_API int32_t MemGetHandleSize(Handle h, uint32_t* size) {
    HandleSlot* s = findSlot(g_zone, h);
    *size = s ? handleSize(s) : 0;
    return setError(s ? noErr : memWZErr);
}

QXTOOLS_API int32_t MemSetHandleSize(Handle h, uint32_t size) {
    HandleSlot* s = findSlot(g_zone, h);
    if (!s) return setError(memWZErr);
    return setError(resizeHandle(*g_zone, s, size));
}
