// The stored records of layouts, least form: a layout is the level
// K4/K5/id holding its name record, listed in the layout order K4/K3.
//
// Thread: the program's main thread only.
#pragma once

#include <cstdint>

#include "app/slots/slots.h"

// The layouts of the file at the slot: those in the order level.
int32_t CountLayouts(slots::Slot file);
// id: a component (length-prefixed); name: a key written in the layout's
// level, or none.
void CreateLayoutRecords(slots::Slot file, const uint8_t* id, const uint8_t* name);
void DeleteLayoutRecords(slots::Slot file, const uint8_t* id);

// Layout keys are one-component key paths (the order level's keys); a
// layout's position is its 1-based place in the order.
// The key's position. A key the order lacks becomes the next key of the
// order, else the previous one, else kNoLayoutKey; the position is then
// the count of layouts plus one. key: at least 256 bytes.
constexpr uint8_t kNoLayoutKey[] = {1, 0};
int32_t ResolveLayoutKey(slots::Slot file, uint8_t* key);
// The key of the layout at the position (256 bytes); a position beyond the
// order, or below 1, gives the last layout. The position reached: 0, with
// key untouched, when the file has no layouts.
int32_t LayoutAtPosition(slots::Slot file, int32_t position, uint8_t* key);
