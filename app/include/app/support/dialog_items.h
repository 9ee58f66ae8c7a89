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
void SetItemText(int16_t item, const uint8_t* text);
void GetItemText(int16_t item, uint8_t* text);
// The item's whole text, of any length: a new handle owned by the caller
// (none when there is no such item), or set from the handle's bytes. In a
// box whose line breaks are CR LF (edit option 4) the handle's texts break
// lines with CR alone: each CR LF of the box reads as one CR, and each CR
// written shows as CR LF.
Handle GetItemTextHandle(int16_t item);
void SetItemTextHandle(int16_t item, Handle text);
// Options of an edit item (1 several lines, 2 returns typed into it, 4 line
// breaks held as CR LF), recorded for the window layer.
enum : uint16_t { kEditSeveralLines = 1, kEditTypedReturns = 2, kEditCrLfLines = 4 };
void SetEditItemOptions(int16_t item, uint16_t options);
void SetItemNumberText(int16_t item, int32_t number);
// The item's text as a whole decimal number (blanks around it allowed)
// within the item's range; false otherwise.
bool GetItemInteger(int16_t item, int32_t* value);
void SetItemIntegerRange(int16_t item, int32_t minimum, int32_t maximum);
// Selections are offsets in the box's own text (a CR LF counts two).
void SetEditSelection(int16_t item, int16_t start, int16_t end);
void GetEditSelection(int16_t item, int16_t* start, int16_t* end);
// Sets the selection (32767: to the end) and gives the item the focus.
void SelectEditText(DialogPtr dialog, int16_t item, int16_t start, int16_t end);
void SetCheckBox(int16_t item, bool on);
bool GetCheckBox(int16_t item);
void SetRadioGroup(int16_t first, int16_t last, int16_t chosen);
// The button that is on, 0 for none.
int16_t GetRadioGroup(int16_t first, int16_t last);
void SetItemEnabled(int16_t item, bool on);
bool IsItemEnabled(int16_t item);
void HideDialogItem(int16_t item);
void ShowDialogItem(int16_t item);
// The button item becomes a check box (kinds 1, 9) or a radio button
// (kinds 2, 10); other kinds change nothing.
void SetButtonItemKind(int16_t item, int16_t kind);
// Binds the menu to the pop-up item (option and style as the item shows
// it; first and last are kept for the window layer) and chooses value.
void SetItemPopupMenu(int16_t item, int16_t option, int16_t value, MenuHandle menu, int16_t first,
                      int16_t style, int16_t last);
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

// Edit items: the longest text the user may type and the modified flag.
void SetEditItemLimit(int16_t item, int16_t limit);
void SetEditItemModified(int16_t item, bool modified);
bool EditItemModified(int16_t item);
// Radio buttons first to last act as one group.
void RegisterButtonGroup(int16_t first, int16_t last, int16_t a, int16_t b);
// The item is drawn by the shared drawing of the setting (recorded).
void InstallItemDrawProc(int16_t item, int16_t setting, int16_t value);

// The list control installed in a user item (owned by the caller).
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
