// The memory zone's life: creation, the master-record slabs, MemMaximize and
// MemFreeZone, and the last memory error.
#include "core/memory_zone.h"

#include <cstdlib>
#include <new>

namespace qxmem {

Zone* g_zone = nullptr;
OSErr g_lastError = noErr;

Zone* createZone() {
    auto* z = new (std::nothrow) Zone;
    if (!z) return nullptr;
    if (!z->slabs.init() || !z->fixed.init()) {
        delete z;
        return nullptr;
    }
    g_zone = z;
    return z;
}

namespace {

HandleSlot* slotAt(uintptr_t base, size_t i) {
    return reinterpret_cast<HandleSlot*>(base + (i + 1) * kSlotBytes);
}

void pushFree(Zone& z, HandleSlot* s) {
    s->master.data = reinterpret_cast<Ptr>(z.freeSlots);
    z.freeSlots = s;
}

}  // namespace

bool addSlab(Zone& z) {
    void* mem = std::aligned_alloc(kSlabBytes, kSlabBytes);
    if (!mem) return false;
    auto base = reinterpret_cast<uintptr_t>(mem);
    if (!z.slabs.insert(base, SlabMark{})) {
        std::free(mem);
        return false;
    }
    new (mem) SlabHeader{0, nullptr};
    // Pushed from the top down, so slots are handed out in address order.
    for (size_t i = kSlotsPerSlab; i-- > 0;) pushFree(z, new (slotAt(base, i)) HandleSlot{});
    return true;
}

}  // namespace qxmem

using namespace qxmem;

QXTOOLS_API int32_t MemInitZone(void) {
    return setError(openZone() ? noErr : memFullErr);
}

QXTOOLS_API void MemFreeZone(void) {
    Zone* z = g_zone;
    setError(noErr);
    if (!z) return;
    // Ptr blocks first; a fixed handle's data goes with its handle below.
    z->fixed.forEach([](uintptr_t key, FixedBlock& b) {
        if (!b.owner) std::free(reinterpret_cast<void*>(key));
    });
    z->slabs.forEach([](uintptr_t base, SlabMark&) {
        for (size_t i = 0; i < kSlotsPerSlab; ++i) {
            HandleSlot* s = slotAt(base, i);
            if (s->flags & kLive) std::free(s->master.data);
        }
        std::free(reinterpret_cast<void*>(base));
    });
    z->blocks.drain();
    delete z;
    g_zone = nullptr;
}

// Gives back the waiting blocks of the block cache, the slabs that hold no
// live master record and the unused part of the registries.
QXTOOLS_API uint32_t MemMaximize(void) {
    setError(noErr);
    Zone* z = g_zone;
    if (!z) return 0;
    SlabHeader* empty = nullptr;
    z->freeSlots = nullptr;
    z->slabs.forEach([&](uintptr_t base, SlabMark&) {
        auto* header = reinterpret_cast<SlabHeader*>(base);
        if (header->live == 0) {
            header->next = empty;
            empty = header;
            return;
        }
        for (size_t i = kSlotsPerSlab; i-- > 0;) {
            HandleSlot* s = slotAt(base, i);
            if (!(s->flags & kLive)) pushFree(*z, s);
        }
    });
    size_t released = z->blocks.drain();
    while (empty) {
        SlabHeader* next = empty->next;
        z->slabs.erase(reinterpret_cast<uintptr_t>(empty));
        std::free(empty);
        released += kSlabBytes;
        empty = next;
    }
    released += z->slabs.trim() + z->fixed.trim();
    return released > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(released);
}

QXTOOLS_API OSErr MemLastError(void) {
    return g_lastError;
}

QXTOOLS_API OSErr MemSetError(OSErr err) {
    return setError(err);
}
