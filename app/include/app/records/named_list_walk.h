// The walk over a file's value-list names in their stored order, and the
// value lists by key and by name. A walk is a 2-byte handle holding two
// slots: one in the names level (P/K31 of the value lists), one in the
// stored order (P/K3). Plug-ins reach these through the call-back table.
//
// Thread: the program's main thread only.
#pragma once

#include <cstdint>

#include "toolbox/types.h"

struct DocumentRecord;

// A new walk from the start; a guest's levels are copied from the host
// first. False only when the walk cannot be made.
bool OpenNamedList(DocumentRecord* document, Handle* walk);
// The next value list: its name (256 bytes) and key (16 bytes), each only
// where asked (none: not wanted). False after the last.
bool NextNamedListItem(Handle walk, uint8_t* name, uint8_t* key);
// Frees both slots and the handle.
void CloseNamedList(Handle walk);
// The name of the value list with the key; empty when there is none.
void GetNamedListItem(DocumentRecord* document, const uint8_t* key, uint8_t* name);
// The key (16 bytes, none: not wanted) of the value list of that name
// (compared in canonical form, case ignored); false when there is none.
bool FindNamedListItem(DocumentRecord* document, const uint8_t* name, uint8_t* key);
