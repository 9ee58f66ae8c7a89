// A view of a real dialog as its user sees it: each item's kind, text
// (Macintosh set), state and what the program recorded on it, read at one
// moment. The responder's steps read it and say what they change; the test
// driver then makes those changes as a user makes them.
//
// Thread: the program's main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "app/support/dialog_manager.h"
#include "toolbox/menus.h"

namespace shell {

struct ListRecord;

enum class ItemType : uint8_t { kButton, kCheckBox, kRadio, kEdit, kStatic, kPopup, kList, kOther };

struct DialogItem {
    ItemType type = ItemType::kOther;
    std::string text;  // Macintosh set
    bool enabled = true;
    bool visible = true;
    int16_t value = 0;                 // check box or radio: 1 on; pop-up: the chosen menu item
    int32_t minimum = 0, maximum = 0;  // integer range of an edit item (both 0: none)
    int16_t selStart = 0, selEnd = 0;
    uint16_t editOptions = 0;
    int16_t rect[4] = {};  // top, left, bottom, right in pixels of the dialog
    MenuHandle popupMenu = nullptr;
    int16_t popupOption = 0, popupStyle = 0;
    int16_t pictureId = 0, pictureIndex = -1;
    ListRecord* list = nullptr;
    int16_t limit = 0;
    bool modified = false;
    int16_t drawSetting = 0, drawValue = -1;
};

using DialogKeyEntry = std::array<int16_t, 4>;

struct Dialog {
    DialogPtr window = nullptr;
    int16_t id = 0;
    std::string caption;
    std::vector<DialogItem> items;  // item n at n - 1
    int16_t defaultItem = 1;
    int16_t cancelItem = 2;
    int16_t focus = 0;
    int16_t alertId = 0;     // an alert's id (RunAlert), 0 for other dialogs
    int16_t alertIcon = -1;  // its icon kind: 0 stop, 1 note, 2 caution; -1 none
    std::vector<DialogKeyEntry> keyEntries;
    std::vector<DialogKeyEntry> buttonGroups;  // first item, last item
    DialogItem* Item(int16_t n) {
        return n >= 1 && size_t(n) <= items.size() ? &items[size_t(n - 1)] : nullptr;
    }
    const DialogItem* Item(int16_t n) const {
        return n >= 1 && size_t(n) <= items.size() ? &items[size_t(n - 1)] : nullptr;
    }
};

// The view of a dialog of the manager (empty for none).
Dialog ReadDialogView(DialogPtr dialog);

}  // namespace shell
