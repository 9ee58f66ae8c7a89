// The value-list pop-up menu.
#include "app/commands/value_list_menu.h"

#include <array>
#include <cstring>

#include "app/commands/define_value_lists.h"
#include "app/files/documents.h"
#include "app/records/named_objects.h"
#include "app/records/object_menu.h"
#include "app/support/dialog_items.h"
#include "app/support/menu_calls.h"
#include "app/support/shell_strings.h"

namespace {

// Fills a pop-up with a document's value lists and translates between the pop-up's value and a
// list's key. Item n stands for the nth list, so the lists must come first in the menu. Choosing
// the define item runs a replaceable command and then rebuilds the menu around the key it gives
// back. The caller holds the menu handle from BuildValueListMenu until DisposeValueListMenu.
constexpr int16_t kStrings = 950;
constexpr int16_t kDefineText = 1, kNoListsText = 4;

DefineValueListsFn g_define = DefineValueListsCommand;

bool MayDefine(const DocumentRecord* d) {
    return !d->readOnly && (d->privileges & kPrivilegeDesign) != 0;
}

// Appends an item whose text is taken as it is (no item syntax).
void AppendLiteral(MenuHandle menu, const uint8_t* text) {
    // M_AppendMenu reads characters such as ; and ( as item syntax, which would split or disable a
    // list named "A;B". SetItem puts the real text in unread.
    static const uint8_t kPlaceholder[] = {1, 'x'};
    M_AppendMenu(menu, kPlaceholder);
    SetItem(menu, CountMItems(menu), text);
}

}  // namespace

void BuildValueListMenu(DocumentRecord* d, int16_t item, int16_t option, MenuHandle* menu,
                        const uint8_t* select, bool create, int16_t style) {
    static const uint8_t kTitle[] = {1, 'x'}, kSeparator[] = {1, '-'};
    if (create) *menu = NewMenu(kValueListMenuId, kTitle);
    if (!*menu) return;
    // The items move up after each deletion, so item 1 is deleted every time and n only counts.
    for (int16_t n = CountMItems(*menu); n > 0; --n) DelMenuItem(*menu, 1);
    FillObjectMenu(d, objects::kValueList, *menu, nullptr, nullptr);
    uint8_t text[256];
    if (CountMItems(*menu) == 0) {
        GetIndexedString(text, kStrings, kNoListsText);
        AppendLiteral(*menu, text);
        DisableItem(*menu, 1);
        if (!create) SetPopupValue(item, 1);
    }
    // With two lists the separator is item 3 and the define text item 4; with none they are items
    // 2 and 3, after the disabled notice.
    if (MayDefine(d)) {
        M_AppendMenu(*menu, kSeparator);
        GetIndexedString(text, kStrings, kDefineText);
        AppendLiteral(*menu, text);
    }
    SetItemPopupMenu(item, option, 1, *menu, 1, style, 1);
    if (select) SetChosenValueList(d, item, *menu, select);
}

void SetChosenValueList(DocumentRecord* d, int16_t item, MenuHandle, const uint8_t* key) {
    // The order index counts from 0 and menu items from 1, hence the added one below; an empty or
    // unknown key falls through to the default.
    const int32_t at = key[0] ? ObjectOrderIndex(d, objects::kValueList, key, false) : -1;
    if (at >= 0) {
        SetPopupValue(item, int16_t(at + 1));
        return;
    }
    std::array<uint8_t, 256> first{};
    const bool listsExist = GetNthObjectKey(d, objects::kValueList, 1, first.data());
    // Value 0 shows no choice, used when lists exist and the user may define more. Otherwise item
    // 1 shows, either the first list or the notice that there are none.
    SetPopupValue(item, listsExist && MayDefine(d) ? 0 : 1);
}

void GetChosenValueList(DocumentRecord* d, int16_t item, MenuHandle menu, uint8_t* key) {
    key[0] = 0;
    const int16_t value = GetPopupValue(item);
    if (value == 0) return;
    if (GetNthObjectKey(d, objects::kValueList, value, key)) return;
    key[0] = 0;
    // No define item can sit this low: without lists, 1 is the notice and 2 the separator, and
    // with one list define is 3.
    if (value <= 2) return;
    g_define(d, key);
    // Refills the same menu, as create is false, and selects the key the command left; the caller
    // must still test for an empty key.
    BuildValueListMenu(d, item, 0, &menu, key, false, 1);
}

// Takes the menu out of the menu list before freeing it, and clears the handle so that a second
// call does nothing.
void DisposeValueListMenu(MenuHandle* menu) {
    if (!*menu) return;
    DeleteMenu(kValueListMenuId);
    M_DisposeMenu(*menu);
    *menu = nullptr;
}

void SetDefineValueListsCommand(DefineValueListsFn command) {
    g_define = command ? command : DefineValueListsCommand;
}
