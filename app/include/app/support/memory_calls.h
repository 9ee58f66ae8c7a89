// The program's memory calls over the toolbox's memory manager. A handle's
// unlock here is a full unlock; MemError gives the last call's result.
#pragma once

#include <cstdint>

#include "toolbox/types.h"

// nullptr when there is no memory (MemError tells).
Handle NewHandle(uint32_t size);
Handle NewHandleClear(uint32_t size);
Ptr NewPtr(uint32_t size);
void DisposeHandle(Handle h);
void DisposePtr(Ptr p);
// Locks once.
void HLock(Handle h);
// Unlocks fully.
void HUnlock(Handle h);
uint32_t GetHandleSize(Handle h);
void SetHandleSize(Handle h, uint32_t size);
void BlockMove(const void* source, void* destination, int32_t count);
OSErr MemError();
// Size 0 disposes the handle and clears the variable; otherwise it makes
// the handle (when none) or resizes it. False when memory runs out.
bool NewOrDisposeHandle(Handle* h, uint32_t size);
