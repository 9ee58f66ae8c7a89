// The memory zone's internal state, shared by the memory manager's files.
//
// Blocks: every block's data comes from the zone's block cache over the C
// library heap (memory_blocks.h), with a capacity rounded up from (logical
// size + 2); the zone records the capacity, so a block that must not move can
// still grow in place up to it.
//
// Handles: master records are slots carved from 64 KiB slabs aligned to their
// size. A value is a handle of the zone when its slab base is a registered
// slab, it sits exactly on a slot boundary and the slot is live; all three
// checks read only the zone's own memory.
//
// Non-relocatable blocks (every Ptr, and the data of every fixed handle) are
// registered by data address in `fixed`. Their last two bytes hold the slack
// word; the block's size for that purpose ("allocated") is the capacity, or
// less when a block was shrunk so far that the slack would not fit 16 bits.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "core/memory_blocks.h"
#include "core/memory_table.h"
#include "plat/assert.h"
#include "toolbox/memory.h"

namespace qxmem {

constexpr uint32_t kSizeMask = 0x00FFFFFF;
constexpr uint32_t kLockUnit = 0x01000000;
constexpr uint32_t kMaxLocks = 255;
constexpr size_t kMaxSlack = 0xFFFF;

// A master record with the zone's bookkeeping behind it. The Handle is the
// slot's address, which is also the address of its master record.
struct HandleSlot {
    MasterRecord master;  // while the slot is free, master.data links the free list
    uint32_t capacity;    // bytes owned at master.data
    uint32_t flags;       // kLive, kFixed
};
constexpr uint32_t kLive = 1;
constexpr uint32_t kFixed = 2;

constexpr size_t kSlabBytes = 64 * 1024;
constexpr size_t kSlotBytes = sizeof(HandleSlot);
constexpr size_t kSlotsPerSlab = kSlabBytes / kSlotBytes - 1;  // slot 0 is the header
static_assert(kSlotBytes == 24);

struct SlabHeader {
    uint32_t live;     // live slots of this slab
    SlabHeader* next;  // links empty slabs while MemMaximize releases them
};
static_assert(sizeof(SlabHeader) <= kSlotBytes);
struct SlabMark {};  // the slab table only needs its keys

// A registered non-relocatable block.
struct FixedBlock {
    size_t capacity;    // bytes owned at the key address
    size_t allocated;   // block size the slack word is measured against
    HandleSlot* owner;  // the fixed handle whose data this is, or null for a Ptr
};

struct Zone {
    AddressTable<SlabMark> slabs;
    AddressTable<FixedBlock> fixed;
    HandleSlot* freeSlots = nullptr;
    BlockCache blocks;
};

extern Zone* g_zone;
extern OSErr g_lastError;

inline OSErr setError(OSErr err) {
    g_lastError = err;
    return err;
}

Zone* createZone();  // null when there is no memory for it

// Whether this growth (a new block, or a handle made larger) is the one the
// test control was told to refuse; always false outside test builds.
bool growthRefused();

// The zone, created on first use when the program allocates before
// MemInitZone; null when there is no memory for it.
inline Zone* openZone() {
    return g_zone ? g_zone : createZone();
}

inline HandleSlot* findSlot(Zone* z, Handle h) {
    auto a = reinterpret_cast<uintptr_t>(h);
    uintptr_t base = a & ~(kSlabBytes - 1);
    uintptr_t off = a - base;
    if (off < kSlotBytes || off % kSlotBytes != 0) return nullptr;
    if (!z || !z->slabs.find(base)) return nullptr;
    auto* slot = reinterpret_cast<HandleSlot*>(a);
    return (slot->flags & kLive) ? slot : nullptr;
}

inline FixedBlock* findFixed(Zone* z, const void* p) {
    return z ? z->fixed.find(reinterpret_cast<uintptr_t>(p)) : nullptr;
}

inline uint32_t lockCount(const HandleSlot* s) {
    return s->master.control >> 24;
}
inline uint32_t handleSize(const HandleSlot* s) {
    return s->master.control & kSizeMask;
}
inline void setHandleSize(HandleSlot* s, uint32_t size) {
    s->master.control = (s->master.control & ~kSizeMask) | (size & kSizeMask);
}

inline SlabHeader* slabOf(HandleSlot* s) {
    return reinterpret_cast<SlabHeader*>(reinterpret_cast<uintptr_t>(s) & ~(kSlabBytes - 1));
}

bool addSlab(Zone& z);  // false when there is no memory for one

inline HandleSlot* takeSlot(Zone& z) {  // null when no memory for a new slab
    if (!z.freeSlots && !addSlab(z)) return nullptr;
    HandleSlot* s = z.freeSlots;
    QX_ASSERT(s->flags == 0 && slabOf(s)->live < kSlotsPerSlab);  // free slots are not live
    z.freeSlots = reinterpret_cast<HandleSlot*>(s->master.data);
    ++slabOf(s)->live;
    return s;
}

inline void releaseSlot(Zone& z, HandleSlot* s) {
    QX_ASSERT((s->flags & kLive) && slabOf(s)->live > 0);  // released once
    s->flags = 0;
    s->master.control = 0;
    s->capacity = 0;
    s->master.data = reinterpret_cast<Ptr>(z.freeSlots);
    z.freeSlots = s;
    --slabOf(s)->live;
}

// Sets a live handle's logical size, keeping its contents up to the smaller
// size: noErr, or memFullErr with the handle unchanged. A relocatable block
// may move (also while locked); a fixed one only changes in place.
OSErr resizeHandle(Zone& z, HandleSlot* s, size_t size);

// Slack word of a non-relocatable block: the last two bytes of its allocated
// size hold (allocated - logical size) as an unsigned 16-bit value.
inline size_t allocatedFor(size_t capacity, size_t logical) {
    return capacity - logical > kMaxSlack ? logical + kMaxSlack : capacity;
}
inline void writeSlack(char* data, size_t allocated, size_t logical) {
    auto slack = static_cast<uint16_t>(allocated - logical);
    std::memcpy(data + allocated - 2, &slack, 2);
}
// The logical size read back through the slack word. A slack word the
// program overwrote still gives a size inside the block.
inline size_t sizeFromSlack(const char* data, size_t allocated) {
    uint16_t slack;
    std::memcpy(&slack, data + allocated - 2, 2);
    if (slack < 2) slack = 2;
    return slack > allocated ? 0 : allocated - slack;
}

// Resizes a non-relocatable block in place (it never moves): noErr, or
// memFullErr when size + 2 exceeds its capacity.
inline OSErr resizeFixed(char* data, FixedBlock& b, size_t size) {
    QX_ASSERT(b.allocated >= 2 && b.allocated <= b.capacity);
    if (size + 2 > b.capacity) return memFullErr;
    b.allocated = allocatedFor(b.capacity, size);
    writeSlack(data, b.allocated, size);
    return noErr;
}

}  // namespace qxmem
