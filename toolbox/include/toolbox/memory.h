// The memory manager: relocatable blocks reached through a Handle and
// non-relocatable blocks reached through a Ptr, all in one memory zone.
//
// A Handle points at a master record of two fields, in this order: the data
// pointer (so *h is the data) and a 32-bit control word whose bits 24-31 are
// the lock count and bits 0-23 the logical size. Handles are limited to
// 0xFFFFFD bytes. Every block is 2 bytes longer than its logical size; for a
// Ptr and a fixed handle the last two bytes of the block hold the slack word
// (allocated size minus logical size).
//
// Results typed int32_t carry an OSErr in their low 16 bits.
//
// The zone: MemInitZone makes it; a call that allocates before MemInitZone
// makes it too. MemFreeZone frees every block in it; handles and pointers
// from before are then no blocks of the zone (-111), and the next allocation
// makes a new zone. A value that is no block of the zone (a stack address, a
// block from the C heap, a disposed handle whose master record is not yet
// reused) gives -111 and is never read.
//
// Fixed handles (MemMoveHandleHigh): their data never moves and resizes in
// place only. The Ptr size calls accept the data of a fixed handle (a size
// set there is the handle's size); MemDisposePtr refuses it with -111, since
// only MemDisposeHandle may free a handle's data.
#pragma once

#include "toolbox/types.h"

struct MasterRecord {
    Ptr data;          // current address of the block's data
    uint32_t control;  // lock count << 24 | logical size
};

constexpr uint32_t kMaxHandleSize = 0xFFFFFD;

QXTOOLS_API int32_t MemInitZone(void);
QXTOOLS_API void MemFreeZone(void);
QXTOOLS_API int32_t MemNewHandle(Handle* out, uint32_t size, int32_t clear);
QXTOOLS_API int32_t MemNewPtr(Ptr* out, uint32_t size, int32_t clear);
QXTOOLS_API int32_t MemDisposeHandle(Handle h);
QXTOOLS_API int32_t MemDisposePtr(Ptr p);
QXTOOLS_API int32_t MemGetHandleSize(Handle h, uint32_t* size);
QXTOOLS_API int32_t MemSetHandleSize(Handle h, uint32_t size);
QXTOOLS_API int32_t MemGetPtrSize(Ptr p, uint32_t* size);
QXTOOLS_API int32_t MemSetPtrSize(Ptr p, uint32_t size);
QXTOOLS_API int32_t MemSetHandleLock(Handle h, int16_t request);
QXTOOLS_API int32_t MemGetHandleState(Handle h, int8_t* state);
QXTOOLS_API int32_t MemSetHandleState(Handle h, int32_t state);
QXTOOLS_API int32_t MemMoveHandleHigh(Handle h);
QXTOOLS_API OSErr MemLastError(void);
QXTOOLS_API OSErr MemSetError(OSErr err);
QXTOOLS_API void MemBlockMove(const void* src, void* dst, int32_t count);
QXTOOLS_API int32_t MemMunger(Handle h, int32_t offset, const void* pattern, int32_t patternLength,
                              const void* replacement, int32_t replacementLength);
QXTOOLS_API uint32_t MemMaximize(void);
