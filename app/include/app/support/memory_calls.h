// The program's memory calls over the toolbox's memory manager. A result of
// none means failure and MemError tells why; nothing is reported to the user
// here. A handle's unlock here is a full unlock. Blocks are never purged.
//
// Thread: the program's main thread only.
#pragma once

#include <cstdint>

#include "toolbox/types.h"

// nullptr when there is no memory (MemError tells).
Handle NewHandle(uint32_t size);
Handle NewHandleClear(uint32_t size);
Ptr NewPtr(uint32_t size);
Ptr NewPtrClear(uint32_t size);
void DisposeHandle(Handle h);
void DisposePtr(Ptr p);
// Locks once.
void HLock(Handle h);
// Unlocks fully.
void HUnlock(Handle h);
// Empty: blocks are never purged.
void HNoPurge(Handle h);
// The pointer unchanged.
Ptr StripAddress(Ptr p);
// Fixes the block where it is before a long lock.
void MoveHHi(Handle h);
uint32_t GetHandleSize(Handle h);
void SetHandleSize(Handle h, uint32_t size);
// Overlapping ranges are copied as through a buffer; none when count <= 0.
void BlockMove(const void* source, void* destination, int32_t count);
void BlockMoveData(const void* source, void* destination, int32_t count);
OSErr MemError();
// The handle's state (its lock count), for HSetState to restore.
int8_t HGetState(Handle h);
void HSetState(Handle h, int8_t state);
// Searches and replaces bytes in the handle's data from offset (the
// toolbox's MemMunger): the offset after what was written, where the
// pattern was found, or -1.
int32_t Munger(Handle h, int32_t offset, const void* pattern, int32_t patternLength,
               const void* replacement, int32_t replacementLength);
// create: a variable holding no handle gets a new empty one (still none
// when memory is short: callers test it); a handle there is kept. Not
// create: a handle there is disposed and the variable cleared.
void NewOrDisposeHandle(Handle* h, bool create);
// The handle's size changed by change bytes; the error as SetHandleSize
// reports it (MemError), noErr when done.
OSErr GrowHandle(Handle h, int32_t change);
