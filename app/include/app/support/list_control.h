// The program's list control: a vertical list of single-line rows drawn
// into its own port on a child window (the window of a dialog's "QX3List"
// item), with a vertical and optionally a horizontal scroll bar.
//
// Rows are numbered from 0. With style kListStoredRows their entries live
// one after the other in one block (rowStorage), found through an offset
// table: an entry is a length byte, a flags byte, a 4-byte value when flag
// kRowHasValue is set (big-endian) and the text. The length counts the
// flags, the value and the text, so an empty row is the two bytes 1, 0,
// and an entry holds at most 250 bytes after its length byte. Offsets are
// 32-bit: the record lives only in memory, and no list is limited by them.
// The entries lie in row order around one free gap, kept where the last
// change was, so that changes in row order (every text replaced, every
// second row deleted) move few bytes: the rows before the gap keep their
// offset from the block's start, the rows after it their distance from
// the block's end, and moving the gap converts only the rows it passes.
//
// Every entry point accepts a null list and then does nothing (queries
// answer false, -1 or 0). The storage calls never redraw; the owner calls
// DrawListFocus after larger changes.
//
// Thread: the program's main thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "toolbox/grafport.h"
#include "toolbox/types.h"
#include "win/types.h"

namespace shell {

struct ListRecord;
struct ListDataLink;  // the rows' data link, owned by the record layer

// Style bits (written by the list's owner after NewListControl).
enum : uint16_t {
    kListLeftColumn = 0x0002,   // 12-pixel column of bitmap 510/511: the drag zone
    kListCheckColumn = 0x0004,  // 14-pixel column of the row's check cell
    kListDisabledRows = 0x0008,
    kListShowsNoMove = 0x0010,  // left column shows flag 0x20 (510 set, 511 clear)
    kListExchange = 0x0040,
    kListKeyRows = 0x0080,
    kListStoredRows = 0x0100,
    kListRecordRows = 0x0200,
    kListColumns = 0x0400,
    kListKeepsValue = 0x1000,  // SetListCell keeps the row's value
    kListSeparators = 0x4000,  // with 0x0008 and a pop-up list: "-" draws a line
};

// listFlags bits.
enum : uint8_t { kListDivider = 0x01, kListPopup = 0x04 };
// barFlags bits.
enum : uint8_t { kListHorizontalBar = 0x02, kListVerticalBar = 0x04 };
// clickOptions bits.
enum : uint16_t { kClickSelects = 0x01, kClickRowDrags = 0x02, kClickRowChecks = 0x04 };

// Row flag bits (the entry's flags byte).
enum : uint8_t {
    kRowCheckOne = 0x01,
    kRowCheckTwo = 0x02,
    kRowNoSelect = 0x04,
    kRowHasValue = 0x08,
    kRowFixedCheck = 0x10,
    kRowNoMove = 0x20,
    kRowDisabled = 0x40,
    kRowBold = 0x80,
};

// Flag kinds of GetListRowFlag and SetListRowFlag.
enum : uint8_t {
    kRowCheckState = 2,
    kRowNotSelectable = 3,  // disabled (0x40): never selected with style 0x0008
    kRowNotMovable = 4,
    kRowCheckFixed = 5,
    kRowValue = 12,
    kRowHeader = 15,          // drawn through boldProc (0x80)
    kRowFilteredHeader = 17,  // cannot be selected (0x04)
};

// The most bytes of an entry after its length byte, and of a text set
// with and without the kept value.
constexpr int kEntryMost = 250;
constexpr int kTextWithValueMost = 250;
constexpr int kTextMost = 254;

// Procedures the owner may set. The text rectangle is the row's text area.
using DrawRowProc = void (*)(ListRecord* list, int32_t row, const Rect* text, bool selected);
using ScrolledProc = void (*)(ListRecord* list, int32_t rows);
using IndentProc = int16_t (*)(ListRecord* list, int32_t row);
using BoldProc = void (*)(ListRecord* list, int32_t row);
// Whether the row may be selected, beside the row flags (owners' filter).
using ListRowFilter = bool (*)(const ListRecord& list, int32_t row);

// The list record. Fields in the order of the list's design; the owner
// writes style, the option words, the buttons and the procedures after
// NewListControl, the list's calls the rest.
struct ListRecord {
    int32_t lastInputTime = 0;  // ticks of the last click or key
    uint16_t style = 0;
    uint8_t listFlags = 0;
    uint16_t clickOptions = kClickSelects;
    uint16_t checkOptions = 5;
    uint16_t dragOptions = 3;
    uint8_t shown = 1;
    uint8_t sorted = 0;
    uint8_t changed = 0;
    uint8_t barFlags = 0;
    Rect bounds{};  // rows and bars, in the list's port
    HWND parent = nullptr;
    GrafPort port{};
    int32_t framedRow = 0;
    int16_t itemNumber = 0;
    int16_t fontId = 0, fontSize = 0;
    uint8_t fontFace = 0;
    int16_t defaultButton = -1;
    int16_t deleteButton = 0;
    int16_t searchColumn = 0;
    int16_t rowHeight = 0;
    int16_t visibleRows = 0;
    int32_t selectedRow = -1;
    int32_t rowCount = 0;
    int16_t checkBitmap = 540;
    int16_t checkStates = 2;
    DrawRowProc drawRowProc = nullptr;
    ScrolledProc scrolledProc = nullptr;
    IndentProc indentProc = nullptr;
    BoldProc boldProc = nullptr;
    HWND verticalBar = nullptr;
    HWND horizontalBar = nullptr;
    std::vector<uint8_t> columnLayout;  // length byte first; empty: none
    ListDataLink* dataLink = nullptr;
    uintptr_t ownerData = 0;
    std::vector<uint8_t> rowStorage;  // entries and the gap
    std::vector<int32_t> rowOffsets;  // one per row with stored rows
    // The gap [gapStart, gapEnd) of rowStorage lies before row gapRow's
    // entry; rows from gapRow on hold their distance from the end.
    int32_t gapStart = 0, gapEnd = 0, gapRow = 0;
    // The owner's row filter and whether the list draws at all.
    ListRowFilter rowFilter = nullptr;
    bool drawing = true;
    // The row whose focus frame is on the screen (-1 none): the frame is
    // drawn in exclusive-or, so it is taken off where it is.
    int32_t frameDrawnRow = -1;
};

// The list being worked on, and the descent of the list font + 1 (set when
// rows are drawn).
extern ListRecord* CurrentList;
extern int16_t ListBaselineOffset;

// What the last click or key in a list did; set to kListNoAction at the
// start of every click. Owners read it after a list reported a click.
enum : uint8_t {
    kListNoAction = 0,
    kListScrollBar = 1,
    kListCheckCycled = 2,
    kListRowMoved = 3,
    kListRowClicked = 4,
};
extern uint8_t ListLastAction;
// The text typed ahead so far (length-prefixed, at most 10 characters),
// shared by all lists; emptied when more than the double-click time
// passes between two characters.
constexpr int kTypeAheadMost = 10;
extern uint8_t ListTypeAhead[kTypeAheadMost + 1];

// A key event as the list reads it: the character in the low byte of
// message, a key code in the next byte; when in ticks.
enum : int16_t { kListKeyDown = 3 };
enum : int16_t { kListCommandModifier = 0x0100 };
struct ListEvent {
    int16_t what = kListKeyDown;
    int32_t message = 0;
    int32_t when = 0;
    Point where = 0;
    int16_t modifiers = 0;
};
// Key codes (second byte) and characters (low byte) of ListKey.
enum : uint8_t {
    kListKeyPageUp = 0x74,
    kListKeyPageDown = 0x79,
    kListKeyHome = 0x73,
    kListKeyEnd = 0x77,
    kListKeyControl = 0x11,
    kListKeyDelete = 0x2E,
    kListCharLeft = 0x1C,
    kListCharRight = 0x1D,
    kListCharUp = 0x1E,
    kListCharDown = 0x1F,
};
// Scroll bar parts of ListScroll, and its bars.
enum : int16_t {
    kListLineUp = 20,
    kListLineDown = 21,
    kListPageUp = 22,
    kListPageDown = 23,
    kListThumb = 129,
};
enum : int16_t { kListHorizontal = 1, kListVertical = 2 };

}  // namespace shell

using ListHandle = shell::ListRecord*;

// ---- Creation ------------------------------------------------------------------------------
// A list on the dialog item's window (itemNumber not 0: bounds becomes its
// client rectangle) or on the parent's first child (bounds as given).
// fontId and fontSize -1: the default list font. barFlags: kListVerticalBar,
// kListHorizontalBar. bounds (may be null with an item) comes back as the
// list's final rectangle. None when memory or a scroll bar cannot be had.
ListHandle NewListControl(HWND parent, Rect* bounds, int16_t itemNumber, int16_t fontId,
                          int16_t fontSize, int16_t fontFace, uint8_t barFlags, bool popup);
// Frees everything the list owns; the variable becomes null.
void DisposeListControl(ListHandle* list);

// ---- Rows ---------------------------------------------------------------------------------
int32_t CountListRows(ListHandle list);
// count empty rows before row at (-1 or at >= rowCount: at the end). False
// when memory runs out: rows, count and storage are then as before.
bool AddListRows(ListHandle list, int32_t at, int32_t count);
// count -1, or a range past the last row: the rows from at to the end (from
// row 0: every row, and the selection goes).
void DeleteListRows(ListHandle list, int32_t at, int32_t count);
// The row's text (length-prefixed, 256 bytes), without the value. False
// without stored rows or for a row outside the list.
bool GetListCell(ListHandle list, int32_t row, uint8_t* text);
// Replaces the row's text (cut to 250 with style 0x1000, the value kept;
// else to 254). Not redrawn.
void SetListCell(ListHandle list, int32_t row, const uint8_t* text);
// 0 or 1 for the one-bit kinds, 0-3 for kind 2, the value for kind 12.
int32_t GetListRowFlag(ListHandle list, int32_t row, uint8_t kind);
void SetListRowFlag(ListHandle list, int32_t row, uint8_t kind, int32_t value);
// More than 4 states count as 4.
void SetListCheckStates(ListHandle list, int16_t checkBitmap, int16_t checkStates);
// A copy of the layout string (length-prefixed); null or empty: none.
void SetListColumnLayout(ListHandle list, const uint8_t* layout);
// Appends a descriptor to the layout string (each result at most 255
// bytes: a descriptor that does not fit is left out).
void AppendTextColumn(int16_t width, int16_t x, bool rightAligned, uint8_t* layout);
void AppendBitmapColumn(int16_t x, uint8_t defaultCell, int16_t bitmap, uint8_t* layout);
// Appends a cell to a row text; a text cell is cut so that the row text
// stays within 250 bytes, and a cell that has no room is left out whole.
void AppendTextCell(const uint8_t* text, uint8_t* rowText);
void AppendBitmapCell(uint8_t cell, int16_t bitmap, uint8_t* rowText);
// The two standard boldProc procedures: text face bold (1), italic (2).
void BoldRowFace(ListHandle list, int32_t row);
void ItalicRowFace(ListHandle list, int32_t row);
// The scroll bar's range after a change of the row count.
void SetListRowCount(ListHandle list, int32_t count);

// ---- Display ------------------------------------------------------------------------------
// Every visible row, the focus frame and the frame on the parent.
void DrawListFocus(ListHandle list);
void InvalListRow(ListHandle list, int32_t row);
// Shows or hides the list and its dialog item.
void SetListVisible(ListHandle list, bool shown);
// In top .. top + visibleRows - 1 and the parent visible (rowCount not tested).
bool IsListRowVisible(ListHandle list, int32_t row);
// Zone 1 the drag zone (style 0x0002), 2 the check zone (style 0x0004).
bool GetListZone(ListHandle list, int16_t zone, Rect* rect);
// The first visible row (the vertical bar's value).
int32_t ListTopRow(ListHandle list);
// Mode 0 whole rows, 1 check and left columns only, 2 the text area only.
void DrawListRows(ListHandle list, int32_t first, int32_t last, int16_t mode);
Rect ListRowRect(ListHandle list, int32_t row);
// framedRow follows row (unless a drag set it to -1) and the focus frame
// is drawn there while the list has the focus.
void HiliteListRow(ListHandle list, int32_t row, bool dragFrame, bool redraw);
// Toggles the focus frame: off where it is shown, else on framedRow.
void FrameListRow(ListHandle list);
// The row's text drawn in the rectangle (columns, indentation, shift).
void DrawRowText(ListHandle list, int32_t row, const Rect* rect);
// What a row shows: its stored text, or the text its data link gives.
bool RowDisplayText(ListHandle list, int32_t row, uint8_t* text);

// The procedure of the "QX3List" item windows: clicks, keys, scrolling
// and painting of the list bound to the item (a window without one, or
// an invisible one, is a plain window).
LRESULT CALLBACK ListWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// The list a visible list window serves (its dialog item's, or the one made
// on it); none for an invisible window or one without a list.
ListHandle ListOfListWindow(HWND window);
// A key-down (keyDown set: key is a virtual key) or character message for
// the list; false when it pressed the delete button.
bool ListKeyEvent(int32_t key, bool keyDown, ListHandle list);
// The open in-field pop-up list of a document window as the document
// window layer tells it: its window and the list shown there. While one is
// open, every list window serves that list, sends its key-downs to the
// pop-up's window first and its counting double clicks there instead of
// the default button. No query (the default) or a null window: none open.
struct InFieldPopup {
    HWND window = nullptr;
    shell::ListRecord* list = nullptr;
};
using InFieldPopupQuery = InFieldPopup (*)();
void SetInFieldPopupQuery(InFieldPopupQuery query);

// ---- Selection and the user's actions --------------------------------------------------------
// The selected row: none (-1, false) when there is none, when it lies past
// the last row, or when it is disabled or not selectable.
bool GetListSelection(ListHandle list, int32_t* row);
// The selected row's data (256 bytes: its stored text or its link's entry).
bool GetListSelectionData(ListHandle list, uint8_t* key, int16_t* length);
// Takes the selection away; with select, row becomes the selection (when
// it exists and may be selected) and is highlighted when visible. Does
// not scroll: callers follow with ScrollListToSelection.
void SelectListRow(ListHandle list, int32_t row, uint8_t select);
// Redraws the list and selects the first row that is not disabled.
void SelectFirstEnabledRow(ListHandle list);
// The selected row becomes the top row when above, the last visible row
// when below the visible rows.
void ScrollListToSelection(ListHandle list);
// Scrolls by rows (signed) within 0 .. the bar's maximum.
void ScrollListBy(ListHandle list, int32_t rows);
// A scroll bar part (kListLineUp .. kListThumb) on bar kListVertical or
// kListHorizontal; position is the thumb's for kListThumb.
void ListScroll(ListHandle list, int16_t part, int16_t position, int16_t bar);
// A mouse-down at point (the list port's coordinates). A single click is
// tracked while the button is held; for a double click the result says
// whether it counts (the default button is then pressed). The point
// (32767, 32767) stands for the selected row (the Insert key).
bool ListClick(ListHandle list, Point point, bool doubleClick);
void ListKey(ListHandle list, const shell::ListEvent* event);
// Control held: the selected row moves with the arrow keys until Control
// is released; true when a row moved.
bool MoveRowsWithKeys(ListHandle list, shell::ListEvent* event);
// The list window gained or lost the keyboard focus.
void ListActivate(ListHandle list);
// Searches a row: text null searches ListTypeAhead; with a text, *number
// carries its length in. *number comes back as the found row (-1 none).
bool FindListText(ListHandle list, const uint8_t* text, int32_t* number, bool slow);

void SetListDrawing(ListHandle list, bool on);
// The owner's row filter (none: the row flags alone) and whether header
// rows (kind 15) are drawn bold.
void SetListRowFilter(ListHandle list, shell::ListRowFilter filter, bool headerDrawing);
// The filter that refuses rows flagged 17.
bool RefuseFilteredHeaders(const shell::ListRecord& list, int32_t row);
// The style word and listFlags as one set of three bytes (style low byte,
// high byte, flags).
void SetListOptions(ListHandle list, uint8_t a, uint8_t b, uint8_t c);
// The dialog items that a double click on a row and the Delete key press.
void SetListDoubleClickItem(ListHandle list, int16_t item);
void SetListDeleteKeyItem(ListHandle list, int16_t item);

// The list becomes the user item of the current dialog's item, with its
// drag and check zones (the list window's cursors); tests and the
// responder find it there.
void InstallUserItem(int16_t item, ListHandle list);
ListHandle GetItemList(int16_t item);
// Zone 1 (which 0) or 2 of the item's record emptied and, unless
// clearOnly, asked of the list again.
void UpdateListItemZone(int16_t item, ListHandle list, int16_t which, bool clearOnly);

// Tests: no action and no text typed ahead.
void ResetListInputForTest();
// Tests: the rows' entries in row order, without the gap.
std::vector<uint8_t> ListEntriesForTest(ListHandle list);
// Tests: the n-th growth of a list's offsets or storage from now (1: the
// next) fails as if memory were short; 0 fails none.
void FailListGrowthForTest(int32_t n);
