// Modal dialogs, as a model of their items: made from the resource
// library's DIALOG templates, changed by the item calls, and answered by
// the responder (support/responder.h), which acts on the items and names the
// item hit. The item calls act on the current dialog (the last opened).
//
// Thread: the program's main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "toolbox/menus.h"
#include "toolbox/types.h"

namespace shell {

struct ListControl;

enum class ItemType : uint8_t { kButton, kCheckBox, kRadio, kEdit, kStatic, kPopup, kList, kOther };

struct DialogItem {
    ItemType type = ItemType::kOther;
    std::string text;  // Macintosh set
    bool enabled = true;
    bool visible = true;
    int16_t value = 0;                 // check box or radio: 1 on; pop-up: the chosen menu item
    int32_t minimum = 0, maximum = 0;  // integer range of an edit item (both 0: none)
    int16_t selStart = 0, selEnd = 0;
    uint16_t editOptions = 0;  // an edit item's options as SetEditItemOptions gave them
    int16_t rect[4] = {};      // top, left, bottom, right in dialog units
    // Pop-up: the menu bound to it (owned by the caller) and how it shows.
    MenuHandle popupMenu = nullptr;
    int16_t popupOption = 0, popupStyle = 0;
    // Picture item: the picture resource and the picture in it, drawn when
    // the dialog is first shown (index -1: none given).
    int16_t pictureId = 0, pictureIndex = -1;
    // User item: the list control installed in it (owned by the caller).
    ListControl* list = nullptr;
    // Edit item: the longest text typed (0: no limit), and whether the user
    // changed the text since the flag was last cleared (the responder sets
    // it when it types).
    int16_t limit = 0;
    bool modified = false;
    // The drawing given to the item (InstallItemDrawProc: setting, value;
    // 0, -1: none).
    int16_t drawSetting = 0, drawValue = -1;
};

// A keyboard entry of a dialog: its four words as the caller gave them
// (the entry's kind, then the items it acts on).
using DialogKeyEntry = std::array<int16_t, 4>;

struct Dialog {
    int16_t id = 0;
    std::string caption;
    std::vector<DialogItem> items;  // item n at n - 1
    int16_t defaultItem = 1;
    int16_t cancelItem = 2;
    int16_t focus = 0;
    std::vector<DialogKeyEntry> keyEntries;
    // Button groups (first item, last item and the two words given).
    std::vector<DialogKeyEntry> buttonGroups;
    DialogItem* Item(int16_t n) {
        return n >= 1 && size_t(n) <= items.size() ? &items[size_t(n - 1)] : nullptr;
    }
};

}  // namespace shell

using DialogPtr = shell::Dialog*;

// The dialog of the template (flags unused here), now current; none when
// the resource library has no such template.
DialogPtr OpenDialog(int16_t templateId, uint16_t flags);
// Asks the responder for the next item hit.
void ModalDialog(DialogPtr dialog, int16_t* itemHit);
// The dialog before it becomes current again; the pointer becomes none.
void DisposeDialog(DialogPtr* dialog);
DialogPtr CurrentDialog();

// Texts are length-prefixed (Macintosh set); out texts 256 bytes.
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
void SetDefaultAndCancel(int16_t defaultItem, int16_t cancelItem);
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

// The template's items appended after the dialog's last item, numbered on
// from it, each as the template makes it (tab panels); false when there is
// no such template.
bool AppendDialogItems(DialogPtr dialog, int16_t templateId);
// The items numbered above `last` removed, with every button group.
void RemoveDialogItemsAbove(DialogPtr dialog, int16_t last);

// Tests: every open dialog forgotten.
void CloseDialogsForTest();
