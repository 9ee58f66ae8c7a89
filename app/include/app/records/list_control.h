// The list control of dialogs: rows that each hold a key (or a text),
// drawn from stored records by the display kind the list is attached with.
// The control keeps what the dialogs set and read (rows, row flags, the
// selection, the option set, the columns); a row's text is what it would
// draw, read through ListRowText.
//
// Thread: the program's main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "app/slots/slots.h"
#include "app/support/dialog_items.h"

struct DocumentRecord;
struct RecordSet;

namespace shell {

// Row flags (SetListRowFlag kinds). A header row (15) is drawn by the
// list's header drawing; a row marked 17 is one the header row filter
// refuses.
enum : uint8_t {
    kRowNotSelectable = 3,
    kRowSummaryEntry = 4,
    kRowHeader = 15,
    kRowFilteredHeader = 17,
};

struct ListRow {
    std::string data;  // the key or text, length byte first; empty for an empty row
    bool notSelectable = false;
    bool summaryEntry = false;
    bool header = false;
    bool filteredHeader = false;
};

struct ListControl;
// Whether the row may be selected.
using ListRowFilter = bool (*)(const ListControl& list, int32_t row);

struct ListColumn {
    int16_t left = 0;
    int16_t width = 0;
    int16_t picture = 0;  // picture resource drawn in the column, 0 for text
};

struct ListControl {
    int16_t item = 0;
    int16_t fontNumber = 0, fontSize = 0, fontStyle = 0;
    int16_t lineKind = 4;  // 4 or 6
    int16_t left = 0, top = 0, right = 0, bottom = 0;
    std::array<uint8_t, 3> options{};
    std::array<uint8_t, 3> afterOptions{};  // the three bytes that follow the option set
    std::vector<ListColumn> columns;
    std::vector<ListRow> rows;
    int32_t selected = -1;
    // The items a double click and the delete keys press (0: none), and
    // what the user did last (ListLastAction).
    int16_t doubleClickItem = 0, deleteKeyItem = 0;
    uint8_t lastAction = 0;
    bool drawing = true;
    // Rows the filter refuses are never selected, and a double click on
    // them presses nothing; headerDrawing: header rows drawn as headers.
    ListRowFilter rowFilter = nullptr;
    bool headerDrawing = false;
    // Attached data: rows are keys of the slot's level, drawn by kind.
    DocumentRecord* document = nullptr;
    slots::Slot slot = slots::kNoSlot;  // a slot of the list's own, positioned like the caller's
    int16_t displayKind = -1;
    uint8_t fieldType = 0;  // index entries: the field's type
    // Index entries: row n is the set's n-th word (each word once, however
    // many records hold it), read when the row is read (the rows themselves
    // stay empty). setRow is the row of the word the set yielded last (-1
    // before the first), entry that word as the set returns it (a returned
    // key: total length, then the component).
    RecordSet* set = nullptr;
    int32_t setRow = -1;
    std::array<uint8_t, 256> entry{};
};

}  // namespace shell

using ListHandle = shell::ListControl*;

// A list in the current dialog's item; none when memory runs out.
ListHandle NewListControl(DialogPtr dialog, const int16_t* rect, int16_t item, int16_t fontNumber,
                          int16_t fontSize, int16_t fontStyle, int16_t lineKind, int16_t unused);
void DisposeListControl(ListHandle* list);
// 0 for no list.
int32_t CountListRows(ListHandle list);
// before: the row to insert before, -1 at the end. False when memory runs out.
bool AddListRows(ListHandle list, int32_t before, int32_t count);
// count -1: all rows from first on.
void DeleteListRows(ListHandle list, int32_t first, int32_t count);
// Writes only into an existing row (text: length-prefixed).
void SetListCell(ListHandle list, int32_t row, const uint8_t* text);
// The row's stored key or text (256 bytes); false for a missing row.
bool GetListCell(ListHandle list, int32_t row, uint8_t* text);
bool GetListSelection(ListHandle list, int32_t* row);
// The selected row's key (256 bytes) and its length.
bool GetListSelectionData(ListHandle list, uint8_t* key, int16_t* length);
// A row that is not selectable is never selected; selecting a row
// deselects the one before.
void SelectListRow(ListHandle list, int32_t row, uint8_t select);
void SetListRowFlag(ListHandle list, int32_t row, uint8_t kind, bool on);
bool GetListRowFlag(ListHandle list, int32_t row, uint8_t kind);
void InvalListRow(ListHandle list, int32_t row);
void DrawListFocus(ListHandle list);
void ScrollListToSelection(ListHandle list);
void SetListDrawing(ListHandle list, bool on);
// The row filter (none: every selectable row) and whether header rows are
// drawn as headers.
void SetListRowFilter(ListHandle list, shell::ListRowFilter filter, bool headerDrawing);
// The filter that refuses rows flagged 17.
bool RefuseFilteredHeaders(const shell::ListControl& list, int32_t row);

// What the user did last in the list: 1 selected a row, 3 dragged a row to
// another place (0: nothing yet).
enum : uint8_t { kListSelected = 1, kListRowMoved = 3 };
uint8_t ListLastAction(ListHandle list);
// The dialog items that a double click on a row and the Backspace, Delete
// and Clear keys press.
void SetListDoubleClickItem(ListHandle list, int16_t item);
void SetListDeleteKeyItem(ListHandle list, int16_t item);
// The user's actions, as the responder scripts them; each answers the item
// hit: the list's own item, or the item the double click (when that item
// is enabled) or the key presses. A drag moves the row to `to`, selected.
int16_t ClickListRow(ListHandle list, int32_t row);
int16_t DoubleClickListRow(ListHandle list, int32_t row);
int16_t PressListKey(ListHandle list, uint8_t key);
int16_t DragListRow(ListHandle list, int32_t from, int32_t to);
void SetListOptions(ListHandle list, uint8_t a, uint8_t b, uint8_t c);
void SetListColumns(ListHandle list, std::vector<shell::ListColumn> columns);

// The list becomes the user item of the current dialog's item; tests and
// the responder find it there.
void InstallUserItem(int16_t item, ListHandle list);
// The list installed in the current dialog's item, none for none.
ListHandle GetItemList(int16_t item);

// Rows hold keys of the level the slot stands on (the list keeps its own
// slot there); ListRowText draws them by the display kind. A free slot
// (-128) as the second slot argument. False when memory runs out.
bool AttachListData(ListHandle list, DocumentRecord* document, slots::Slot slot, slots::Slot unused,
                    int16_t displayKind);
// Rows are the record set's words in its order, each once (display kind 3, 5, 6 or
// 7 for field types 1 to 4: Text, Number, Date and Time), read when a row
// is read; the caller adds the rows and keeps the set open while the list
// is attached. The text is unused. A row's cell and the selection's data
// are the entry as the set returns it (a returned key: its total length,
// then the length-prefixed word). Without a set, the rows hold the words
// the caller writes into them. False for another field type.
bool AttachIndexEntries(ListHandle list, DocumentRecord* document, RecordSet* set,
                        const uint8_t* text, uint8_t fieldType);
// The row holding the key, -1 for none.
int32_t LoadListFromData(ListHandle list, const uint8_t* key);
// What the row shows (256 bytes, length-prefixed; first column). False for
// a missing row.
bool ListRowText(ListHandle list, int32_t row, uint8_t* text);
