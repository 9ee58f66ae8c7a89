// Fields formatted with a value list while they are active: check boxes
// and radio buttons take clicks, arrow keys and type-ahead; every choice
// (from these, the pop-up menu or the "Other..." dialog) becomes the
// field's text, one line per chosen item, and is stored at once.
//
// The field's text stays in the shared editor (hidden behind the controls);
// lines are separated by Return (13) and matched ignoring case.
//
// Units: window pixels; key times in ticks.
// Thread: the program's main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/layout/control_grid.h"
#include "app/layout/text_attributes.h"
#include "app/records/value_lists.h"
#include "toolbox/types.h"

// ---- Items of a value list ----------------------------------------------------------------

// Longest text shown for an item (a longer one is cut with an ellipsis).
constexpr size_t kItemShownMost = 255;
// Most rows of any list of items; the rows after it are summed up in one.
constexpr int32_t kItemRowsMost = 32000;

struct ValueListItem {
    std::string text;   // stored when chosen: whole, however long
    std::string shown;  // at most kItemShownMost characters
    bool other = false, edit = false;
};
// An item that takes its place but cannot be chosen: empty or "-".
bool IsSeparatorItem(const std::string& text);
// The text shown for an item: itself, or cut to leave room for an
// ellipsis (Macintosh character 201) when longer than kItemShownMost.
std::string ShownItemText(const std::string& text);
// Reads the reader's items from its first (most: the most to read, -1
// all); the reader is left where the reading stopped.
std::vector<ValueListItem> ReadValueListItems(ValueListReader* reader, int32_t most = -1);
// Reads the items from the first, keeping the first `most` and only
// counting the others (*total: all of them); poll, when given, hears the
// count after each item and stops the read by answering false: false.
using ItemReadPoll = bool (*)(void* context, int32_t count);
bool ReadValueListItemsCounted(ValueListReader* reader, int32_t most,
                               std::vector<ValueListItem>* items, int32_t* total,
                               ItemReadPoll poll = nullptr, void* context = nullptr);
// The item at the index (from 0); false past the last. The reader is left
// on it.
bool ReadValueListItemAt(ValueListReader* reader, int32_t index, ValueListItem* item);

// ---- The field's text as lines ------------------------------------------------------------

// Whether the text holds the line (ignoring case).
bool TextHasLine(const std::string& text, const std::string& line);
// How a choice changes the text.
enum class ChoiceEdit : uint8_t { kReplace, kAdd, kRemove };
// Exclusive without Shift replaces; otherwise add or remove.
ChoiceEdit ChoiceEditOf(bool exclusive, bool shiftHeld, bool add);
// The text after the choice: the item alone; the item appended as a new
// line; or the item's line taken out with one Return (the one before it,
// or for the first line the one after it).
std::string TextAfterChoice(const std::string& text, const std::string& item, ChoiceEdit edit);

// ---- Type-ahead and the focused item -------------------------------------------------------

constexpr size_t kValueTypeAheadMost = 19;
struct ValueTypeAhead {
    std::string typed;
    uint32_t lastKey = 0;  // ticks
};
// The character added: the buffer starts anew when it is full or the
// double-click time has passed since the last key.
void AddTypeAheadKey(ValueTypeAhead* typeAhead, uint8_t character, uint32_t when,
                     uint32_t doubleClickTicks);
// Whether the item starts with the prefix ignoring case and diacritics.
bool ItemStartsWith(const std::string& item, const std::string& prefix);
// The item (from 1) the typed text focuses; 0 when none matches. A single
// character looks from the item after the focused one; a longer text from
// the focused item itself, so that typing on keeps a match that still
// fits. The search wraps round.
int16_t FindTypeAheadItem(const std::vector<std::string>& items, int16_t focused,
                          const std::string& typed);

// Arrow characters.
enum : uint8_t { kArrowLeft = 28, kArrowRight = 29, kArrowUp = 30, kArrowDown = 31 };
// The item (from 1) an arrow moves the focus to in the grid: left and
// right change the column in the same row, up and down the row in the
// same column, wrapping at the edges; separators and places without an
// item are passed over. The focus stays when no other item can take it.
int16_t MoveControlFocus(const ControlGrid& grid, const std::vector<std::string>& items,
                         int16_t focused, uint8_t arrow);

// ---- The active field ----------------------------------------------------------------------

// Opens the active field's value list as its reader (a reader open already
// is closed first): "Other..." when the options include it and the field
// is no pop-up list, "Edit..." when they include it. The open's error.
int16_t OpenActiveValueList();
// "Edit...": the reader closed, the list's values edited, the reader
// opened again (its error reported).
void EditActiveValueList();
// The active field's text attributes with the size zoomed for its window.
TextAttributes ActiveFieldZoomedText();

// The program-wide type-ahead of value-list fields.
ValueTypeAhead& ControlTypeAhead();
// The active check-box or radio-button field's items laid out in its text
// rectangle with its font (the port's font is set for it).
ControlGrid ActiveControlGrid(const std::vector<ValueListItem>& items);

// Applies one choice to the active field: its text changed (see
// ChoiceEditOf), all of it selected, and stored at once. 201 when the
// field may not be changed (nothing changes); a store error is reported
// and returned, the text staying as chosen.
int16_t ApplyValueListChoice(const std::string& item, bool exclusive, bool add, bool shiftHeld);
// Applies item number n (from 1) of the active field's list: "Edit..."
// edits the list and reopens the reader (rebuild set), "Other..." asks for
// a text, any other item is added or removed. Nothing for 0 or without a
// reader.
void ChooseValueListItem(int16_t item, bool* rebuild, uint16_t modifiers);
// The text asked for by "Other..." (the field's text to start with, all of
// it selected with selectAll): false when cancelled. Tests replace it.
using OtherTextAsker = bool (*)(const std::string& current, bool selectAll, std::string* typed);
void SetOtherTextAskerForTest(OtherTextAsker asker);

// A click (window pixels) into an active check-box or radio-button field.
void ControlClick(Point where, uint16_t modifiers);
// A key in such a field: the character, the key code (53 the Escape key)
// and the key's time.
void ControlKey(uint8_t character, uint8_t keyCode, uint16_t modifiers, uint32_t when);
// Draws the active field's controls (the text rectangle first filled with
// the field's fill when erase is set).
void DrawControls(bool erase);
// The active field's idle call: shows the value list asked for on entry
// (the pop-up list, or the pop-up menu of a field in front), blinks the
// caret.
void FieldIdle();

// Tests: the type-ahead emptied, the "Other..." dialog back.
void ResetValueListControlsForTest();
