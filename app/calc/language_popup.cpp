// The language pop-up over string list 10046.
#include "app/calc/language_popup.h"

#include "app/support/dialog_items.h"
#include "app/support/languages.h"
#include "app/support/menu_calls.h"
#include "app/support/shell_strings.h"

namespace {

// Fills a pop-up menu from a string list, one item per entry, until an empty entry ends it. An
// entry that is a lone '-' becomes a separator and takes up an item number like the names do. The
// caller holds the menu from BuildLanguagePopup until DisposeLanguagePopup, which also clears the
// handle.
constexpr int16_t kLanguageList = 10046;
constexpr int16_t kFirstName = 2;  // entries before it: the byte table

}  // namespace

bool BuildLanguagePopup(int16_t item, int16_t option, MenuHandle* menu, uint8_t language) {
    static const uint8_t kTitle[] = {1, 'x'}, kPlaceholder[] = {1, 'x'},
                         kSeparator[] = {2, '(', '-'};
    *menu = NewMenu(kLanguageMenuId, kTitle);
    if (!*menu) return false;
    uint8_t name[256];
    for (int16_t entry = kFirstName;; ++entry) {
        GetIndexedString(name, kLanguageList, entry);
        if (name[0] == 0) break;
        if (name[0] == 1 && name[1] == '-') {
            M_AppendMenu(*menu, kSeparator);
            continue;
        }
        // A placeholder first: no character of the name is item syntax.
        M_AppendMenu(*menu, kPlaceholder);
        // The item just appended is the last one, so the item count is its number.
        SetItem(*menu, CountMItems(*menu), name);
    }
    SetItemPopupMenu(item, option, LanguageMenuItem(language), *menu, 1, 0, 1);
    return true;
}

int16_t LanguagePopupItem(uint8_t language) {
    return LanguageMenuItem(language);
}

bool PopupItemLanguage(int16_t item, uint8_t* language) {
    *language = LanguageForMenuItem(item);
    // Converting back catches items that stand for no language; *language is written even when the
    // result is false.
    return LanguageMenuItem(*language) == item;
}

void DisposeLanguagePopup(MenuHandle* menu) {
    if (!*menu) return;
    DeleteMenu(kLanguageMenuId);
    M_DisposeMenu(*menu);
    *menu = nullptr;
}
