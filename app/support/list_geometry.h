// Shared between the list control's record and its drawing: the rows'
// area and whether the left column shows.
//
// Thread: the program's main thread only.
#pragma once

#include "app/support/list_control.h"

namespace shell {

// bounds less the shown scroll bars.
Rect ListTextArea(const ListRecord* list);
// Style 0x0002, and click option bit 1 clear or style 0x0010 set.
bool LeftColumnShown(const ListRecord* list);
// The stored row's entry (length byte first); the row must exist.
const uint8_t* ListRowEntry(ListRecord* list, int32_t row);

}  // namespace shell
