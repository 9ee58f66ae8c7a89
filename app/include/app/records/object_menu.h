// A menu of the display names of a document's named objects of one kind, in
// their stored order.
//
// Thread: the program's main thread only.
#pragma once

#include <cstdint>

#include "toolbox/menus.h"

struct DocumentRecord;

// Appends one item per entry of the kind's stored order (a guest first
// refreshes both levels from the host); the menu's items are kept. When
// markKey is given, *item receives the number of the item whose object key
// equals it exactly, else 0.
void FillObjectMenu(DocumentRecord* doc, uint8_t kind, MenuHandle menu, const uint8_t* markKey,
                    int16_t* item);
