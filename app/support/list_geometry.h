// Shared between the list control's record and its drawing: the rows'
// area and whether the left column shows.
//
// Thread: the program's main thread only.
#pragma once

#include <vector>

#include "app/support/list_control.h"

namespace shell {

// bounds less the shown scroll bars.
Rect ListTextArea(const ListRecord* list);
// Style 0x0002, and click option bit 1 clear or style 0x0010 set.
bool LeftColumnShown(const ListRecord* list);
// The stored row's entry (length byte first); the row must exist.
const uint8_t* ListRowEntry(ListRecord* list, int32_t row);
// A copy of the stored row's whole entry (length byte first).
std::vector<uint8_t> CopyListEntry(ListRecord* list, int32_t row);
// The row's entry replaced by a whole entry (flags, value and text); false
// when memory runs out (the row is then as it was).
bool ReplaceListEntry(ListRecord* list, int32_t row, const std::vector<uint8_t>& entry);
// The list window has the keyboard focus.
bool ListHasFocus(const ListRecord* list);
// The list has not been disposed of.
bool ListAlive(const ListRecord* list);
// The row exists and may be selected: with stored rows not disabled
// (style 0x0008 and flag 0x40) and not unselectable (0x04); the owner's
// filter agrees.
bool ListRowSelectable(const ListRecord* list, int32_t row);
// The focus frame shown on framedRow (while the list window has the focus
// and the row is visible) and nowhere else, or taken off.
void ListFrameOn(ListRecord* list);
void ListFrameOff(ListRecord* list);
// Check and left column widths.
constexpr int16_t kListCheckWidth = 14, kListLeftWidth = 12;

}  // namespace shell
