// The item calls on the current dialog's real items: texts (length-
// prefixed, Macintosh set; out texts 256 bytes), numbers, check boxes and
// radio groups, enabling and hiding, edit selections, pop-up menus, and
// what the program records on an item (list controls, pictures, drawing).
// An item number the dialog lacks, or no current dialog, changes nothing
// and reads as empty.
//
// Thread: the program's main thread only.
#pragma once

#include <cstdint>
#include <string>

#include "app/support/dialog_manager.h"
#include "toolbox/menus.h"
#include "toolbox/types.h"

namespace shell {
struct ListRecord;
}

// The item's window in the current dialog; null for none.
HWND GetItemWindow(int16_t item);
// The item's type (ItemType property), 0 for none.
int16_t GetItemType(int16_t item);

// The item's whole text (Macintosh set), of any length; empty for none.
std::string GetItemString(int16_t item);
// Sets the item's text (any item: a user item may be a static text whose
// template text was empty): a check box or
// radio button is then as wide as its text needs, a static text repaints at
// once, and the changed mark is cleared. A text of several lines in an edit
// item goes through SetItemTextHandle.
void SetItemText(int16_t item, const uint8_t* text);
// Up to 255 characters, fewer when the item's record limits its text; a
// button's first "&" is left out.
void GetItemText(int16_t item, uint8_t* text);
// The first character of the text, 0 for an empty one; character 0 sets an
// empty text.
uint8_t GetItemChar(int16_t item);
void SetItemChar(int16_t item, uint8_t character);
// Any window's text (Macintosh set); window 0 reads and writes nothing.
// repaintStatic: a static text repaints at once.
void GetWindowTextMapped(HWND window, uint8_t* text);
void SetWindowTextMapped(HWND window, const uint8_t* text, bool repaintStatic = false);
// The item's whole text, of any length: a new handle owned by the caller
// (none when there is no such item; empty for items other than static and
// edit texts), or set from the handle's bytes (other items take no text
// from it; a check box or radio button is sized to its text). A box of
// several lines breaks them with CR LF, the handle's texts with CR alone:
// each CR LF of the box reads as one CR, and each CR written shows as CR LF.
Handle GetItemTextHandle(int16_t item);
void SetItemTextHandle(int16_t item, Handle text);
// Options of an edit item: several lines (Return types a line break), a
// vertical scroll bar (the caret at the start when the dialog is set up),
// no sideways scrolling (lines wrap), read-only. The item is made again as
// the program's edit class with the styles they ask for, and starts empty.
enum : uint16_t {
    kEditMultiLine = 1,
    kEditScrollBar = 2,
    kEditNoSideScroll = 4,
    kEditReadOnly = 8,
};
void SetEditItemOptions(int16_t item, uint16_t options);
void SetItemNumberText(int16_t item, int32_t number);
// The decimal digits of the text as a number (a leading "-" makes it
// negative, other characters are skipped), clamped to the item's integer
// range when it has one: "12a3" is 123.
int32_t GetItemInteger(int16_t item);
// The item's text as a whole decimal number (blanks around it allowed)
// within the item's range; false otherwise (the program's own checks).
bool GetItemWholeNumber(int16_t item, int32_t* value);
// The range alone (0, 0: none).
void SetItemIntegerRange(int16_t item, int32_t minimum, int32_t maximum);
// The range, the item made the program's own edit class, and value shown.
void SetItemIntegerRange(int16_t item, int32_t value, int32_t minimum, int32_t maximum);
// The real range and decimals of an edit item (the item made the
// program's own edit class); the decimals (-1 when none are set), false
// for an item without edit options.
void SetItemRealRange(int16_t item, double minimum, double maximum, int16_t decimals);
bool GetItemDecimals(int16_t item, int16_t* decimals);
// Selections are offsets in the box's own text (a CR LF counts two: the
// formula box maps them itself).
void SetEditSelection(int16_t item, int16_t start, int16_t end);
// The same on the given dialog, end -1 or 0x7FFFFFFF meaning the text's end.
void SetEditSelection(DialogPtr dialog, int16_t item, int32_t start, int32_t end);
// The selection and the length of the box's text.
int32_t GetEditSelection(int16_t item, int16_t* start, int16_t* end);
// Sets the selection (32767: to the end) and gives the item the focus.
void SelectEditText(DialogPtr dialog, int16_t item, int16_t start, int16_t end);
void SetCheckBox(int16_t item, bool on);
bool GetCheckBox(int16_t item);
// Flips the check box; true when it is now checked.
bool ToggleCheckBox(int16_t item);
// Checks `which` (first + which when relative) and unchecks the others.
void SetRadioGroup(int16_t first, int16_t last, int16_t which, bool relative = false);
// The first checked button: its number (0 for none), or when relative its
// offset from first (-1 for none).
int16_t GetRadioGroup(int16_t first, int16_t last, bool relative = false);
// The buttons act as one group from now on; then SetRadioGroup.
void DefineRadioGroup(int16_t first, int16_t last, int16_t which, bool relative);
// An enabled push button.
bool IsButtonEnabled(int16_t item);
// Edit items, buttons and items without a record: the window (a static
// text repaints at once). Items with a record (lists, pop-ups, pictures):
// the window and the record's enabled mark, redrawn when it changed.
void SetItemEnabled(int16_t item, bool on);
// The record's enabled mark when the item has a record, else the window's.
bool IsItemEnabled(int16_t item);
// Edit items only; enabling selects the whole text.
void SetEditItemEnabled(int16_t item, bool on);
// The item number of the focus window, 0 for none.
int16_t GetFocusItem();
// A hidden item keeps its size and stands 8000 pixels right of its place,
// disabled; hiding twice changes nothing more, showing puts it back and
// enables it again when it was enabled. Pictures and progress bars are
// drawn in its place while the window stays hidden.
void HideDialogItem(DialogPtr dialog, int16_t item);
void ShowDialogItem(DialogPtr dialog, int16_t item);
void HideDialogItem(int16_t item);  // in the current dialog
void ShowDialogItem(int16_t item);
// Repainted now, or invalidated.
void RedrawDialogItem(DialogPtr dialog, int16_t item, bool now);
// The item's rectangle in the dialog's client coordinates (empty for no
// item); its type (-1 for none), window and rectangle; a new type and
// rectangle.
void GetItemRect(DialogPtr dialog, int16_t item, Rect* rect);
void GetDialogItem(DialogPtr dialog, int16_t item, int16_t* type, HWND* window, Rect* rect);
void SetDialogItem(DialogPtr dialog, int16_t item, int16_t type, HWND ignored, const Rect* rect);
// A user item, static text, check box or radio button becomes a check box
// (kinds 1, 9) or a radio button (kinds 2, 10) with a tab stop, as wide as
// its text; kinds 1 and 2 start a group in the dialog font, 9 and 10 take
// the second font. Other kinds and items change nothing.
void SetButtonItemKind(int16_t item, int16_t kind);
// Binds the menu to the pop-up item and chooses value. The first call makes
// the item the program's owner-drawn pop-up (editable when the template's
// combo was); every call refills it with the menu's items. separatorMode
// 32767: separators are ordinary entries. A colour menu makes the item a
// pop-up palette (a port item) on which only the current colour is
// checked. No record: the dialog is marked failed.
void SetItemPopupMenu(int16_t item, int16_t separatorMode, int16_t value, MenuHandle menu,
                      int16_t reserved, int16_t secondFont, int16_t isMenu);
// The same with the rows of a list (its shown texts; rows that cannot be
// selected are disabled entries) in place of a menu's items: value and
// GetPopupValue count rows from 1.
void SetItemPopupRows(int16_t item, int16_t separatorMode, int16_t value, shell::ListRecord* list,
                      int16_t secondFont);
// The menu bound to the item, null for none.
MenuHandle GetItemPopupMenu(int16_t item);
// The chosen menu item, 0 for none. With a bound menu, a value beyond its
// items chooses none.
int16_t GetPopupValue(int16_t item);
void SetPopupValue(int16_t item, int16_t menuItem);
// The item shows picture `index` of the picture resource once the dialog
// is drawn (recorded on the item).
void ShowItemLater(int16_t item, int16_t pictureId, int16_t index);
void AddDialogKeyEntry(int16_t a, int16_t b, int16_t c, int16_t d);
void SelectDialogItem(int16_t item);
// The item's rectangle (top, left, bottom, right); zeros for no item.
void GetItemRect(int16_t item, int16_t* rect);

// Edit items: the longest text the user may type and the changed mark
// (set by typing, cleared by the text setters).
void SetEditItemLimit(int16_t item, int16_t limit);
void SetItemChanged(int16_t item, bool changed);
bool IsItemChanged(int16_t item);
// Radio buttons first to last act as one group.
void RegisterButtonGroup(int16_t first, int16_t last, int16_t a, int16_t b);
// The item is drawn by the shared drawing of the setting (recorded).
void InstallItemDrawProc(int16_t item, int16_t setting, int16_t value);

// The list control installed in a user item (owned by the caller); no
// record: the dialog is marked failed.
void SetItemListControl(int16_t item, shell::ListRecord* list);
shell::ListRecord* GetItemListControl(int16_t item);
// A value the program keeps on an item that has no value of its own (a tab
// item's current tab).
void SetItemValue(int16_t item, int16_t value);
int16_t GetItemValue(int16_t item);
// What the program recorded on an item, read back (for the drawing that
// comes with the item classes): the picture and the drawing setting.
void GetItemPicture(int16_t item, int16_t* pictureId, int16_t* index);
void GetItemDrawProc(int16_t item, int16_t* setting, int16_t* value);
// The keyboard entries and radio groups of the current dialog.
int CountDialogKeyEntries();
void GetDialogKeyEntry(int index, int16_t entry[4]);

// The items numbered above `last` removed, with every radio group.
void RemoveDialogItemsAbove(DialogPtr dialog, int16_t last);
