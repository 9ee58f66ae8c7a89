// Layouts by name and by number: the name record (catalogue key 1) in a
// layout's level K4/K5/key, the layouts taken in layout order.
//
// Thread: the program's main thread only.
#pragma once

#include <cstdint>

struct DocumentRecord;

// The name of layout number (1-based, in layout order), length-prefixed
// (256 bytes); false, and an empty name, when there is no such layout or
// it has no name record.
bool FindLayoutByName(DocumentRecord* document, int32_t number, uint8_t* name);
// The key (256 bytes) of the first layout whose name equals the name, case
// ignored and diacritical marks counted; false when none does.
bool FindLayoutIndexByName(DocumentRecord* document, const uint8_t* name, uint8_t* layoutKey);
