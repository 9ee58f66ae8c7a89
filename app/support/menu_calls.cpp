// The program's menu list and item store, the menu calls over them, and
// the helpers over the loaded menus by number.
#include "app/support/menu_calls.h"

#include "app/support/resource_access.h"
#include "app/support/support_state.h"
#include "app/support/toolbox_context.h"

namespace {

// Both handles are filled by InitShellMenus and passed to ML_MenuShutdown by DisposeShellMenus.
// They are null until then, which several calls below test for.
Handle gMenuList = nullptr;
Handle gItemStore = nullptr;

}  // namespace

OSErr InitShellMenus(HINSTANCE instance, HWND frame) {
    SupportState().inPopUpMenu = false;
    return ML_InitMenus(instance, &gMenuList, &gItemStore, 0, frame);
}

void DisposeShellMenus() {
    // The item store goes first here, while ML_InitMenus takes the menu list first.
    ML_MenuShutdown(&gItemStore, &gMenuList);
}

void SetShellMenusFrame(HWND frame) {
    ML_SetMenuFrame(gMenuList, frame);
}

MenuHandle GetMenuResource(int16_t menuId) {
    // Before InitShellMenus there is no item store to load into, so the answer is nullptr.
    return gItemStore ? ML_GetMenu(gItemStore, menuId, gMenuList) : nullptr;
}

MenuHandle NewMenu(int16_t menuId, const uint8_t* title) {
    return gItemStore ? ML_NewMenu(menuId, title, gItemStore, gMenuList) : nullptr;
}

void DeleteMenu(int16_t menuId) {
    ML_DeleteMenu(gMenuList, menuId);
}

MenuHandle GetMenuHandle(int16_t menuId) {
    return gMenuList ? ML_GetMHandle(gMenuList, menuId) : nullptr;
}

void InsertMenu(MenuHandle menu, int16_t before) {
    (void)M_InsertMenu(menu, before, 0);
}

void SetItemCmd(MenuHandle menu, int16_t item, uint8_t key) {
    ML_SetItemCmd(menu, item, key, 0);
}

void DrawMenuBar() {
    if (FrameWindow) ML_DrawMenuBar(FrameWindow);
}

void FlashMenuBar() {
    if (FrameWindow) ML_FlashMenuBar(FrameWindow);
}

void ToggleMacAccels(bool show) {
    if (gMenuList) ML_ToggleMacAccels(gMenuList, gItemStore, show ? 1 : 0);
}

void CalcMenuSize(MenuHandle menu) {
    ML_CalcMenuSize(menu, 0);
}

// Item styles are ignored; the call has no effect.
void SetItemStyle(MenuHandle, int16_t, int16_t) {}

MenuHandle MenuHandles(int16_t number) {
    // The number is an index into the loaded menus, not a menu id as in GetMenuHandle. The range
    // test keeps the array access in bounds, and a number outside it yields nullptr.
    return number >= kFirstLoadedMenu && number <= kLastLoadedMenu ? SupportState().menus[number]
                                                                   : nullptr;
}

void SetMenuHandles(int16_t number, MenuHandle menu) {
    // A number out of range is dropped silently rather than written past the array.
    if (number >= kFirstLoadedMenu && number <= kLastLoadedMenu)
        SupportState().menus[number] = menu;
}

bool IsMenuEnabled(int16_t number) {
    // Item 0 stands for the menu as a whole.
    return ItemEnabled(MenuHandles(number), 0);
}

bool IsMenuItemEnabled(int16_t number, int16_t item) {
    MenuHandle menu = MenuHandles(number);
    // A disabled menu makes all its items count as disabled.
    if (!menu || !ItemEnabled(menu, 0)) return false;
    // Items from 32 up have no state of their own here: in an enabled menu, item 40 answers true
    // without ItemEnabled being asked.
    return item >= 32 || ItemEnabled(menu, item);
}

void CheckOnlyItem(int16_t number, int16_t item) {
    MenuHandle menu = MenuHandles(number);
    // Each item is set or cleared in turn, so an item of 0, or one past the end, leaves the whole
    // menu unchecked. A null menu ends the loop at once.
    for (int16_t i = 1; menu && i <= CountMItems(menu); ++i) CheckItem(menu, i, i == item);
}

void EnableMenu(int16_t number, bool enable) {
    EnableMenuItem(number, 0, enable);
}

void EnableMenuItem(int16_t number, int16_t item, bool enable) {
    MenuHandle menu = MenuHandles(number);
    if (!menu) return;
    if (enable)
        EnableItem(menu, item);
    else
        DisableItem(menu, item);
}

void EnableMenuItems(int16_t number, uint32_t mask, bool enable) {
    MenuHandle menu = MenuHandles(number);
    if (!menu) return;
    if (enable)
        EnableItems(menu, mask);
    else
        ML_DisableItems(menu, mask);
}

void AppendIndStrings(MenuHandle menu, int16_t listId) {
    // Appending reads characters such as ; and ( as item markup in the Menu Manager, while SetItem
    // takes its text literally. So a harmless one-letter item is appended first and then given the
    // real text.
    static constexpr uint8_t kPlaceholder[] = {1, 'x'};
    for (int16_t n = 1; menu; ++n) {
        // Cleared on each turn, so that a lookup that writes nothing reads as an empty string and
        // ends the loop.
        uint8_t text[256] = {};
        GetIndexedString(text, listId, n);
        // The first empty string ends the list, so entries after an empty one are not added.
        if (text[0] == 0) return;
        if (M_AppendMenu(menu, kPlaceholder) != noErr) return;
        // The item just appended is the last, so the count is its number.
        SetItem(menu, CountMItems(menu), text);
    }
}
