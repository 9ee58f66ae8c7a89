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
//
// Every call below sets the last memory error (MemLastError) to its result
// unless it says otherwise; a call that fails changes no block.
//
// Thread: the program's main thread only (the zone and the last error are
// process-wide, unguarded).
#pragma once

#include "toolbox/types.h"

struct MasterRecord {
    Ptr data;          // current address of the block's data
    uint32_t control;  // lock count << 24 | logical size
};

constexpr uint32_t kMaxHandleSize = 0xFFFFFD;

// Makes the zone (nothing when it exists): 0, or -108 when there is no memory.
QXTOOLS_API int32_t MemInitZone(void);
// Frees every block of the zone and the zone itself; the last error is 0.
QXTOOLS_API void MemFreeZone(void);
// A relocatable block of size bytes (zeroed when clear's low 16 bits are not
// 0), lock count 0: 0 with *out the handle, or -108 with *out null when
// memory is short or size exceeds kMaxHandleSize.
QXTOOLS_API int32_t MemNewHandle(Handle* out, uint32_t size, int32_t clear);
// A non-relocatable block of size bytes (zeroed likewise): 0 with *out the
// pointer, or -108 with *out null.
QXTOOLS_API int32_t MemNewPtr(Ptr* out, uint32_t size, int32_t clear);
// Frees the block and its master record (a fixed handle's data too): 0, or
// -111 when h is no handle of the zone (nothing is read through it).
QXTOOLS_API int32_t MemDisposeHandle(Handle h);
// Frees the block: 0, or -111 when p is no Ptr of the zone (also for a fixed
// handle's data).
QXTOOLS_API int32_t MemDisposePtr(Ptr p);
// *size = the logical size: 0; or *size = 0 and -111 for a bad handle.
QXTOOLS_API int32_t MemGetHandleSize(Handle h, uint32_t* size);
// Sets the logical size, keeping the contents up to the smaller size: 0;
// -108 with the handle unchanged when size exceeds kMaxHandleSize or memory
// is short; -111 for a bad handle. A relocatable block may move, also while
// locked: take *h afresh after the call. A fixed one resizes in place only.
QXTOOLS_API int32_t MemSetHandleSize(Handle h, uint32_t size);
// *size = the logical size (from the slack word): 0; or *size = 0 and -111.
QXTOOLS_API int32_t MemGetPtrSize(Ptr p, uint32_t* size);
// Resizes in place (a Ptr never moves) and rewrites the slack word: 0; -108
// with the block unchanged when it cannot grow in place; -111 for a bad Ptr.
QXTOOLS_API int32_t MemSetPtrSize(Ptr p, uint32_t size);
// Always 0, and the last error becomes 0. request > 0 locks once (at most 255
// times), < 0 unlocks once, 0 unlocks fully (a fixed handle: releases it one
// count, relocatable again at 0). Single steps change only a relocatable
// handle; a bad handle is ignored.
QXTOOLS_API int32_t MemSetHandleLock(Handle h, int16_t request);
// Always 0, and the last error becomes 0: *state = the lock count, capped at
// 127 (127 for a bad handle).
QXTOOLS_API int32_t MemGetHandleState(Handle h, int8_t* state);
// Brings the lock count to the saved state (its low byte, signed): 0 unlocks
// fully as MemSetHandleLock(h, 0); otherwise single steps until the count
// equals it or a step changes nothing. Answers the last error, which only
// the full unlock resets.
QXTOOLS_API int32_t MemSetHandleState(Handle h, int32_t state);
// Always 0, and the last error becomes 0: a relocatable handle becomes fixed
// (its data stays put, its slack word is written, its count rises by one). A
// fixed or bad handle is left alone, and so is one when there is no memory
// to register its data.
QXTOOLS_API int32_t MemMoveHandleHigh(Handle h);
// The last memory error; changes nothing.
QXTOOLS_API OSErr MemLastError(void);
// Sets the last memory error and answers it.
QXTOOLS_API OSErr MemSetError(OSErr err);
// Copies count bytes (none when count <= 0); overlapping ranges are copied
// as through a temporary buffer. The last error is kept.
QXTOOLS_API void MemBlockMove(const void* src, void* dst, int32_t count);
// Searches and replaces in the handle's data (replace to the end, insert,
// delete, or search with an optional replacement, tried in that order):
// the offset after what was written, the position found, or -1 (no match, a
// negative offset, an empty handle, a bad handle with -111, or a failed
// resize with -108 and the data unchanged).
QXTOOLS_API int32_t MemMunger(Handle h, int32_t offset, const void* pattern, int32_t patternLength,
                              const void* replacement, int32_t replacementLength);
// Gives back waiting blocks and empty master-record slabs to the system: the
// bytes given back; the last error becomes 0.
QXTOOLS_API uint32_t MemMaximize(void);

#if defined(QX_TEST_CONTROLS)
// Test builds only. The n-th growth from now (1: the next) fails as if
// memory were short; 0 refuses none. A growth is a new handle or pointer,
// or a handle made larger than its logical size.
QXTOOLS_API void MemFailGrowthForTest(int32_t n);
// Growths asked for since the last MemFailGrowthForTest.
QXTOOLS_API int32_t MemGrowthsForTest(void);
#endif
