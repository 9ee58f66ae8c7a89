// The menu model: building menus, finding items, changing and reading them.
#include "win/menus.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "resources_test.h"
#include "win/errors.h"
#include "win/modules.h"

namespace {

// A bar two submenus deep:
//   "&File"  -> "&New" 101, "&Open" 102 (grayed), separator,
//               "&Recent" -> "One" 201, "&Deep" -> "Inner" 301, "Other" 302
//   "&Edit"  -> "&Undo\tCtrl+Z" 111, "&Cut" 112 (checked)
//   "&Help" 120 (MF_HELP)
struct Menus {
    HMENU bar = CreateMenu(), file = CreatePopupMenu(), recent = CreatePopupMenu(),
          deep = CreatePopupMenu(), edit = CreatePopupMenu();
    Menus() {
        AppendMenuA(deep, MF_STRING, 301, "Inner");
        AppendMenuA(deep, MF_STRING, 302, "Other");
        AppendMenuA(recent, MF_STRING, 201, "One");
        AppendMenuA(recent, MF_POPUP, reinterpret_cast<UINT_PTR>(deep), "&Deep");
        AppendMenuA(file, MF_STRING, 101, "&New");
        AppendMenuA(file, MF_STRING | MF_GRAYED, 102, "&Open");
        AppendMenuA(file, MF_SEPARATOR, 0, nullptr);
        AppendMenuA(file, MF_POPUP, reinterpret_cast<UINT_PTR>(recent), "&Recent");
        AppendMenuA(edit, MF_STRING, 111, "&Undo\tCtrl+Z");
        AppendMenuA(edit, MF_STRING | MF_CHECKED, 112, "&Cut");
        AppendMenuA(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(file), "&File");
        AppendMenuA(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(edit), "&Edit");
        AppendMenuA(bar, MF_STRING | MF_HELP, 120, "&Help");
    }
    ~Menus() { DestroyMenu(bar); }
};

std::string Text(HMENU m, UINT item, UINT flags) {
    char buffer[64];
    const int n = GetMenuStringA(m, item, buffer, sizeof buffer, flags);
    return std::string(buffer, static_cast<size_t>(n));
}

TEST(MenuModel, ReadingItems) {
    Menus m;
    struct Case {
        const char* what;
        UINT actual, expected;
    } cases[] = {
        {"count of the bar", static_cast<UINT>(GetMenuItemCount(m.bar)), 3},
        {"state of a pop-up item: count high, flags low", GetMenuState(m.bar, 0, MF_BYPOSITION),
         (4u << 8) | MF_POPUP},
        {"state of a grayed item", GetMenuState(m.bar, 102, MF_BYCOMMAND), MF_GRAYED},
        {"state of a checked item", GetMenuState(m.edit, 1, MF_BYPOSITION), MF_CHECKED},
        {"state of a separator", GetMenuState(m.file, 2, MF_BYPOSITION), MF_SEPARATOR},
        {"state of a help item", GetMenuState(m.bar, 120, MF_BYCOMMAND), MF_HELP},
        {"state found two submenus deep", GetMenuState(m.bar, 302, MF_BYCOMMAND), 0},
        {"state of no such item", GetMenuState(m.bar, 999, MF_BYCOMMAND), static_cast<UINT>(-1)},
        {"id of a pop-up item", GetMenuItemID(m.bar, 0), static_cast<UINT>(-1)},
        {"id of a command", GetMenuItemID(m.file, 1), 102},
        {"id past the end", GetMenuItemID(m.file, 4), static_cast<UINT>(-1)},
    };
    for (const Case& c : cases) EXPECT_EQ(c.actual, c.expected) << c.what;
    EXPECT_EQ(GetSubMenu(m.bar, 0), m.file);
    EXPECT_EQ(GetSubMenu(m.file, 3), m.recent);
    EXPECT_EQ(GetSubMenu(m.file, 0), nullptr);
    EXPECT_EQ(Text(m.bar, 111, MF_BYCOMMAND), "&Undo\tCtrl+Z");
    EXPECT_EQ(Text(m.recent, 1, MF_BYPOSITION), "&Deep");
    EXPECT_EQ(GetMenuStringA(m.bar, 111, nullptr, 0, MF_BYCOMMAND), 12);
    char small[4];
    EXPECT_EQ(GetMenuStringA(m.bar, 111, small, sizeof small, MF_BYCOMMAND), 3);
    EXPECT_STREQ(small, "&Un");
}

TEST(MenuModel, ChangingItems) {
    Menus m;
    // Previous states come back; -1 for no item.
    EXPECT_EQ(EnableMenuItem(m.bar, 102, MF_ENABLED), MF_GRAYED);
    EXPECT_EQ(EnableMenuItem(m.bar, 102, MF_GRAYED), MF_ENABLED);
    EXPECT_EQ(EnableMenuItem(m.bar, 999, MF_GRAYED), -1);
    EXPECT_EQ(CheckMenuItem(m.bar, 112, MF_UNCHECKED), static_cast<DWORD>(MF_CHECKED));
    EXPECT_EQ(CheckMenuItem(m.bar, 112, MF_CHECKED), static_cast<DWORD>(MF_UNCHECKED));

    // By command, two submenus deep: inserted before it in its own menu.
    ASSERT_TRUE(InsertMenuA(m.bar, 302, MF_BYCOMMAND | MF_STRING, 303, "Before"));
    EXPECT_EQ(GetMenuItemCount(m.deep), 3);
    EXPECT_EQ(GetMenuItemID(m.deep, 1), 303u);
    EXPECT_EQ(GetMenuItemCount(m.bar), 3);
    // Position -1 and past the end append; a missing command is refused.
    ASSERT_TRUE(InsertMenuA(m.deep, static_cast<UINT>(-1), MF_BYPOSITION, 304, "Last"));
    ASSERT_TRUE(InsertMenuA(m.deep, 99, MF_BYPOSITION, 305, "Past"));
    EXPECT_EQ(GetMenuItemID(m.deep, 3), 304u);
    EXPECT_EQ(GetMenuItemID(m.deep, 4), 305u);
    EXPECT_FALSE(InsertMenuA(m.deep, 999, MF_BYCOMMAND, 306, "None"));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MENU_ITEM_NOT_FOUND));

    ASSERT_TRUE(ModifyMenuA(m.bar, 101, MF_BYCOMMAND | MF_CHECKED, 107, "&Renewed"));
    EXPECT_EQ(Text(m.file, 0, MF_BYPOSITION), "&Renewed");
    EXPECT_EQ(GetMenuState(m.file, 107, MF_BYCOMMAND), MF_CHECKED);

    // Radio items: one checked with a bullet, the rest of the range cleared.
    AppendMenuA(m.edit, MF_STRING | MF_CHECKED, 113, "&Paste");
    ASSERT_TRUE(CheckMenuRadioItem(m.edit, 0, 2, 1, MF_BYPOSITION));
    MENUITEMINFOA info{};
    info.cbSize = sizeof info;
    info.fMask = MIIM_TYPE | MIIM_STATE;
    ASSERT_TRUE(GetMenuItemInfoA(m.edit, 112, FALSE, &info));
    EXPECT_EQ(info.fState, static_cast<UINT>(MFS_CHECKED));
    EXPECT_TRUE(info.fType & MFT_RADIOCHECK);
    EXPECT_EQ(GetMenuState(m.edit, 113, MF_BYCOMMAND), 0u);
    EXPECT_FALSE(CheckMenuRadioItem(m.edit, 0, 2, 5, MF_BYPOSITION));
}

TEST(MenuModel, RemovingKeepsASubmenuDeletingDestroysIt) {
    Menus m;
    ASSERT_TRUE(RemoveMenu(m.file, 3, MF_BYPOSITION));
    EXPECT_TRUE(IsMenu(m.recent));
    EXPECT_EQ(GetMenuItemCount(m.recent), 2);
    EXPECT_EQ(GetMenuItemCount(m.file), 3);
    ASSERT_TRUE(AppendMenuA(m.file, MF_POPUP, reinterpret_cast<UINT_PTR>(m.recent), "&Recent"));

    ASSERT_TRUE(DeleteMenu(m.bar, 0, MF_BYPOSITION));
    // The submenu and those under it are gone: their handles are refused.
    for (HMENU gone : {m.file, m.recent, m.deep}) {
        EXPECT_FALSE(IsMenu(gone));
        SetLastError(0);
        EXPECT_EQ(GetMenuItemCount(gone), -1);
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_MENU_HANDLE));
        EXPECT_FALSE(AppendMenuA(gone, MF_STRING, 1, "x"));
    }
    EXPECT_EQ(GetMenuItemCount(m.bar), 2);
    EXPECT_FALSE(DeleteMenu(m.bar, 5, MF_BYPOSITION));

    // Modifying a pop-up item into a command destroys what it opened.
    ASSERT_TRUE(ModifyMenuA(m.bar, 0, MF_BYPOSITION | MF_STRING, 130, "&Plain"));
    EXPECT_FALSE(IsMenu(m.edit));
    // DestroyMenu twice: the second is refused.
    HMENU loose = CreatePopupMenu();
    EXPECT_TRUE(DestroyMenu(loose));
    EXPECT_FALSE(DestroyMenu(loose));
}

TEST(MenuModel, ItemInfoAndDefaults) {
    Menus m;
    char text[32] = {};
    MENUITEMINFOA info{};
    info.cbSize = sizeof info;
    info.fMask = MIIM_TYPE | MIIM_STATE | MIIM_ID | MIIM_SUBMENU | MIIM_DATA;
    info.dwTypeData = text;
    info.cch = sizeof text;
    ASSERT_TRUE(GetMenuItemInfoA(m.bar, 0, TRUE, &info));
    EXPECT_STREQ(text, "&File");
    EXPECT_EQ(info.cch, 5u);
    EXPECT_EQ(info.hSubMenu, m.file);

    MENUITEMINFOA change{};
    change.cbSize = sizeof change;
    change.fMask = MIIM_TYPE | MIIM_DATA | MIIM_STATE;
    change.fType = MFT_OWNERDRAW;
    change.fState = MFS_GRAYED;
    change.dwItemData = 0x1234;
    ASSERT_TRUE(SetMenuItemInfoA(m.file, 101, FALSE, &change));
    EXPECT_EQ(GetMenuState(m.file, 101, MF_BYCOMMAND),
              static_cast<UINT>(MF_OWNERDRAW | MF_GRAYED | MF_DISABLED));
    info.cbSize = 0;
    EXPECT_FALSE(GetMenuItemInfoA(m.bar, 0, TRUE, &info));

    // One default per menu; a disabled default counts only when asked.
    EXPECT_EQ(GetMenuDefaultItem(m.edit, FALSE, 0), static_cast<UINT>(-1));
    ASSERT_TRUE(SetMenuDefaultItem(m.edit, 111, FALSE));
    ASSERT_TRUE(SetMenuDefaultItem(m.edit, 1, TRUE));
    EXPECT_EQ(GetMenuDefaultItem(m.edit, FALSE, 0), 112u);
    EXPECT_EQ(GetMenuState(m.edit, 111, MF_BYCOMMAND), 0u);
    EXPECT_EQ(GetMenuState(m.edit, 112, MF_BYCOMMAND), static_cast<UINT>(MF_CHECKED | MF_DEFAULT));
    EnableMenuItem(m.edit, 112, MF_GRAYED);
    EXPECT_EQ(GetMenuDefaultItem(m.edit, TRUE, 0), static_cast<UINT>(-1));
    EXPECT_EQ(GetMenuDefaultItem(m.edit, TRUE, GMDI_USEDISABLED), 1u);
    ASSERT_TRUE(SetMenuDefaultItem(m.bar, 1, TRUE));
    EXPECT_EQ(GetMenuDefaultItem(m.bar, TRUE, GMDI_USEDISABLED | GMDI_GOINTOPOPUPS), 1u);
    // Without a usable default inside, the item opening the submenu answers.
    EXPECT_EQ(GetMenuDefaultItem(m.bar, FALSE, GMDI_GOINTOPOPUPS),
              static_cast<UINT>(reinterpret_cast<uintptr_t>(m.edit)));
    ASSERT_TRUE(SetMenuDefaultItem(m.edit, static_cast<UINT>(-1), FALSE));
    EXPECT_EQ(GetMenuDefaultItem(m.edit, FALSE, GMDI_USEDISABLED), static_cast<UINT>(-1));
    EXPECT_FALSE(SetMenuDefaultItem(m.edit, 301, FALSE));  // not this menu's own item
}

TEST(MenuModel, LoadedFromTemplates) {
    HMENU bar = LoadMenuA(GetModuleHandleA(nullptr), MAKEINTRESOURCE(IDM_MAIN));
    ASSERT_NE(bar, nullptr);
    ASSERT_EQ(GetMenuItemCount(bar), 1);
    EXPECT_EQ(Text(bar, 0, MF_BYPOSITION), "&File");
    HMENU file = GetSubMenu(bar, 0);
    ASSERT_EQ(GetMenuItemCount(file), 3);
    EXPECT_EQ(Text(file, IDM_OPEN, MF_BYCOMMAND), "&Open...\tCtrl+O");
    EXPECT_EQ(GetMenuState(file, 1, MF_BYPOSITION), static_cast<UINT>(MF_SEPARATOR));
    EXPECT_EQ(GetMenuState(bar, IDM_EXIT, MF_BYCOMMAND), static_cast<UINT>(MF_GRAYED));
    DestroyMenu(bar);
    EXPECT_FALSE(IsMenu(file));

    EXPECT_EQ(LoadMenuA(GetModuleHandleA(nullptr), MAKEINTRESOURCE(IDM_MAIN + 1)), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_NAME_NOT_FOUND));
    // In memory: a pop-up whose last item is marked, then the bar's last.
    static const BYTE kTemplate[] = {0, 0, 0,   0, 0x10, 0, 'A', 0, 0x80, 0,
                                     7, 0, 'x', 0, 0x80, 0, 9,   0, 'B',  0};
    HMENU loaded = LoadMenuIndirectA(kTemplate);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(GetMenuItemCount(loaded), 2);
    EXPECT_EQ(GetMenuItemID(GetSubMenu(loaded, 0), 0), 7u);
    EXPECT_EQ(GetMenuItemID(loaded, 1), 9u);
    DestroyMenu(loaded);
    static const BYTE kVersionOne[] = {1, 0, 4, 0, 0, 0, 0, 0, 0x80, 0, 1, 0, 'x', 0};
    EXPECT_EQ(LoadMenuIndirectA(kVersionOne), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_DATA));
}

}  // namespace
