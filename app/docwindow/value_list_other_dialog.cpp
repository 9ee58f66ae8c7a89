// The "Other..." dialog of a value-list field: any text for the field.
#include <cstring>

#include "app/docwindow/value_list_menu.h"
#include "app/support/dialog_items.h"
#include "app/support/dialog_manager.h"
#include "app/support/memory_calls.h"

namespace {

constexpr int16_t kOtherDialog = 5042;
constexpr int16_t kOk = 1, kCancel = 2, kTextItem = 3;
constexpr uint16_t kOtherEditOptions = kEditMultiLine | kEditScrollBar | kEditNoSideScroll;

}  // namespace

bool AskOtherValueText(const std::string& current, bool selectAll, std::string* typed) {
    DialogPtr dialog = OpenDialog(kOtherDialog, 0);
    // Without a dialog the caller gets the same answer as for Cancel, and *typed is left as it
    // was.
    if (!dialog) return false;
    SetEditItemOptions(kTextItem, kOtherEditOptions);
    Handle text = NewHandle(int32_t(current.size()));
    // Just the characters are copied, with no closing zero: the handle's size carries the length.
    if (text && !current.empty()) std::memcpy(*text, current.data(), current.size());
    if (text) SetItemTextHandle(kTextItem, text);
    if (text) DisposeHandle(text);
    if (selectAll) SelectEditText(dialog, kTextItem, 0, 32767);
    int16_t item = 0;
    while (item != kOk && item != kCancel) ModalDialog(dialog, &item);
    // The text is read while the dialog still exists. After Cancel *typed keeps what the caller
    // had in it.
    if (item == kOk) *typed = GetItemString(kTextItem);
    DisposeDialog(&dialog);
    return item == kOk;
}
