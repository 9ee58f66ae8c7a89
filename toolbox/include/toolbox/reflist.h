// Reference lists: small integer indexes handed out for 32-bit reference
// values, kept in a movable Windows global memory block of 32-bit slots.
//
// Slot 0 holds the head of the free chain in its high 16 bits and the number
// of slots (the capacity) in its low 16 bits; a free slot holds the index of
// the next free slot (0 ends the chain); a used slot holds the caller's
// value. A new list has 32 slots and grows by 32 at a time, up to 65504
// slots. The block is locked only for the duration of each call.
//
// Main thread only.
#pragma once

#include "toolbox/types.h"
#include "win/types.h"

// Registers the global atom "refCon", the name of the window property under
// which windows keep their reference value: noErr, or memFullErr.
QXTOOLS_API OSErr InitRefConList(void);
// Deletes the atom.
QXTOOLS_API void DisposeRefList(void);

// A new empty list, or nullptr when memory is short. Freed with GlobalFree.
QXTOOLS_API HGLOBAL GetNewRefList(void);
// Stores value in a free slot and gives its index: noErr; nilHandleErr for
// a null list; memFullErr when the list cannot grow (it keeps its slots).
QXTOOLS_API OSErr AddToRefList(HGLOBAL list, int32_t value, int32_t* index);
// The value at index: noErr; nilHandleErr for a null list; paramErr for an
// index outside 1..capacity - 1 (*value is then left alone).
QXTOOLS_API OSErr GetFromRefList(HGLOBAL list, int32_t* value, int32_t index);
// Frees the slot at index for the next AddToRefList: noErr; nilHandleErr for
// a null list; paramErr for an index outside 1..capacity - 1.
QXTOOLS_API OSErr DeleteFromRefList(HGLOBAL list, int32_t index);
