// Copies between handles, pointers and Windows global memory. Results are
// memory results: noErr, memFullErr (-108) when memory is short, nilHandleErr
// (-109) for a nil source; a handle given out is nil after a failure. Sizes
// below 0 cannot be had (memFullErr).
//
// Thread: the program's main thread only.
#pragma once

#include "toolbox/types.h"
#include "win/types.h"

// *handle becomes a new copy of itself (nil on failure).
QXTOOLS_API OSErr HandToHand(Handle* handle);
// A new handle holding size bytes of source.
QXTOOLS_API OSErr PtrToHand(const void* source, Handle* destination, int32_t size);
// The existing destination resized to size and filled from source;
// memWZErr (-111) for a nil destination.
QXTOOLS_API OSErr PtrToXHand(const void* source, Handle destination, int32_t size);
// Appends the source's bytes to the destination (which is left unchanged on
// failure).
QXTOOLS_API OSErr HandAndHand(Handle source, Handle destination);
QXTOOLS_API OSErr PtrAndHand(const void* source, Handle destination, int32_t size);
// A movable, zero-filled global block holding size bytes of source.
QXTOOLS_API OSErr PtrToHGlobal(const void* source, HGLOBAL* destination, int32_t size);
// A new handle holding the global block's bytes.
QXTOOLS_API OSErr HGlobalToHand(HGLOBAL source, Handle* destination);
