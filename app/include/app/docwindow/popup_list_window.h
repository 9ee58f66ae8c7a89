// The in-field pop-up list: while a field formatted as a pop-up list is
// active, a bordered child window of the frame's document area
// ("QXPRO3POPUPLIST") just below the field (above it when there is no
// room below) holds one list control ("QX3List") filled from the field's
// value list. There is never more than one.
//
// Units: pixels; rectangles in screen coordinates unless said otherwise.
// Thread: the program's main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/docwindow/value_list_controls.h"
#include "app/support/list_control.h"
#include "app/support/window_events.h"
#include "toolbox/types.h"
#include "toolbox/window_records.h"

// ---- Placement --------------------------------------------------------------------------------

// Rows a usable area of that height allows (whole rows of 60 pixels).
int16_t PopupRowBudget(int32_t usableHeight);
// The rows shown: the items up to the budget, never fewer than 5.
int16_t PopupRowCount(int16_t budget, int32_t items);
// The window's rectangle for the anchor (the field's view): below it, as
// wide as the anchor plus a scroll bar or as its widest text needs, as high
// as the rows (cut to the larger room above or below); moved back onto the
// usable area, or above the anchor (ending 3 pixels over it) when it
// would overhang the bottom by more than the anchor's height less a line.
Rect PlacePopupList(const Rect& anchor, const Rect& usable, int16_t rows, int16_t lineHeight,
                    int16_t widest, int16_t barWidth);

// ---- Rows ---------------------------------------------------------------------------------------

// The rows of a list of items: the items' shown texts (cut to what a row
// holds), separators marked; past kItemRowsMost items one last row says
// how many more there are.
struct PopupRow {
    std::string text;
    bool separator = false;
};
std::vector<PopupRow> PopupRowsOf(const std::vector<ValueListItem>& items, int32_t total);
// The last row of a list cut short: "(n more)".
std::string MoreRowsText(int32_t more);
// The list's rows made and filled from the rows of the items (kept as the
// list's own); false when they cannot be made.
bool FillPopupRows(ListHandle list, const std::vector<ValueListItem>& items, int32_t total);
// The list's rows (total of them) linked to the reader of a field's values:
// each row's text is read from it when the row is drawn or searched; the
// reader must stay open as long as the list. False without memory.
bool LinkPopupRows(ListHandle list, DocumentRecord* document, ValueListReader* reader,
                   int32_t total);
// The first row showing exactly the text; -1 for none. In a linked list
// the row is found by the field's index and only it is read.
int32_t FindPopupRow(ListHandle list, ValueListReader* reader, const std::string& text);

// ---- The window ---------------------------------------------------------------------------------

struct PopupListAttributes {
    int16_t font = 0, size = 12, lineHeight = 16;  // size zoomed; pixels
    uint8_t face = 0;
};
// Creates the two windows (hidden) at the anchor (document-window local
// coordinates) and fills the list from the active field's reader: true
// with the list; false, nothing left made, when a window, the list or its
// rows cannot be made, or the user cancelled the counting of a long list.
bool BuildPopupListWindow(WindowPtr record, const Rect& anchor,
                          const PopupListAttributes& attributes, ListHandle* list);
// Opens the list for the active field (nothing when one is open).
void OpenPopupList(const Rect& anchor, const PopupListAttributes& attributes, bool selectAll);
// Opens the pop-up list of the active pop-up-list field, its whole text
// selected first with selectAll.
void ShowPopupList(bool selectAll);
// Destroys the list (its control first) and gives the field its editor
// back.
void ClosePopupList();
// Closes the list taking its selected row into the field (the text
// replacing the editor's selection; "Edit..." edits the value list).
void TakePopupListRow();
// The open list's control; null when none.
ListHandle OpenPopupListControl();

// Tests: the usable area (screen coordinates) instead of the screen's and
// the document area's; an empty one goes back to them.
void SetPopupUsableAreaForTest(const Rect& usable);
