// The stored records of layouts, least form: a layout is the level
// K4/K5/id holding its name record, listed in the layout order K4/K3.
//
// Thread: the program's main thread only.
#pragma once

#include <cstdint>

#include "app/records/slots.h"

// The layouts of the file at the slot: those in the order level.
int32_t CountLayouts(slots::Slot file);
// id: a component (length-prefixed); name: a key written in the layout's
// level, or none.
void CreateLayoutRecords(slots::Slot file, const uint8_t* id, const uint8_t* name);
void DeleteLayoutRecords(slots::Slot file, const uint8_t* id);
