// The "SORT" flavour of a relationship: its sort order as 20-byte sort
// entries back to back, zero-padded, in order. Written into a sort order
// level (one entry per numbered key 1, 2, ...) before the related records
// are sorted.
//
// Thread: the program's main thread only.
#pragma once

#include <cstdint>

#include "app/files/documents.h"
#include "app/slots/slots.h"
#include "toolbox/types.h"

// Creates the level at the slot (emptied) and stores entry i of the handle
// under the numbered key i + 1, at its exact length: 15 bytes and the value
// list key's length from byte 14. With a document, an entry whose field
// that document lacks, or holds as a container, global or summary field,
// is skipped and its number left unused. A level left without entries is
// deleted; whether one was stored.
bool HandleToSortLevel(Handle entries, slots::Slot slot, const uint8_t* level,
                       DocumentRecord* check);
// The level's entries in key order, each zero-padded to 20 bytes, become
// the contents of *entries (made when none). False, the handle untouched,
// when the level is missing or empty. With remove the level goes
// afterwards.
bool SortLevelToHandle(slots::Slot slot, const uint8_t* level, bool remove, Handle* entries);
