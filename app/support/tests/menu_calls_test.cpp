// The program's menus: built from the resource library, made empty, and
// listed in and taken out of the frame window's menu bar; read back through
// the Windows menu calls.
#include "app/support/menu_calls.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "app/support/popup_menu_calls.h"
#include "app/support/resource_access.h"
#include "app/support/toolbox_context.h"
#include "app_fixture.h"
#include "plat/ui_input.h"
#include "reference_script.h"
#include "win/resources.h"
#include "win/user.h"

namespace {

using Strings = std::vector<std::string>;

class ShellMenuTest : public apptest::AppTest {
  protected:
    void SetUp() override {
        AppTest::SetUp();
        WNDCLASSA wc{};
        wc.lpfnWndProc = DefWindowProcA;
        wc.lpszClassName = "QxtShellFrame";
        RegisterClassA(&wc);
        frame_ = CreateWindowExA(0, "QxtShellFrame", "Frame", WS_OVERLAPPEDWINDOW, 0, 0, 400, 300,
                                 nullptr, CreateMenu(), nullptr, nullptr);
        ASSERT_NE(frame_, nullptr);
        ASSERT_EQ(InitShellMenus(nullptr, frame_), noErr);
    }
    void TearDown() override {
        for (MenuHandle m : made_) M_DisposeMenu(m);
        DisposeShellMenus();
        DestroyWindow(frame_);
        AppTest::TearDown();
    }
    MenuHandle Keep(MenuHandle m) {
        if (m) made_.push_back(m);
        return m;
    }
    // Each item of a Windows menu: its text, low byte of its id and state.
    static Strings Items(HMENU win) {
        Strings items;
        for (int p = 0; p < GetMenuItemCount(win); ++p) {
            char text[64] = {};
            GetMenuStringA(win, UINT(p), text, sizeof text, MF_BYPOSITION);
            UINT state = GetMenuState(win, UINT(p), MF_BYPOSITION);
            if (state & MF_POPUP) state &= 0xFF;  // the high byte counts a pop-up's items
            std::string line = std::string(text);
            if (!(state & MF_POPUP)) line += " " + std::to_string(GetMenuItemID(win, p) & 0xFF);
            if (state & MF_SEPARATOR) line += " sep";
            if (state & MF_GRAYED) line += " grey";
            items.push_back(line);
        }
        return items;
    }
    Strings Bar() const { return Items(GetMenu(frame_)); }

    HWND frame_ = nullptr;
    std::vector<MenuHandle> made_;
};

TEST_F(ShellMenuTest, ResourceMenusCarryTheirItemsAndStates) {
    MenuHandle select = Keep(GetMenuResource(5));
    ASSERT_NE(select, nullptr);
    EXPECT_EQ(CountMItems(select), 10);
    // Built into the Windows menu when it enters the bar; the alternative
    // shortcut texts are not shown.
    ASSERT_EQ(M_InsertMenu(select, 0, 0), noErr);
    EXPECT_EQ(Items(ML_GetWinMenuHandle(select)),
              (Strings{"Find &All\tCtrl+J 1", "F&ind Omitted 2", "Modif&y Last Find 3",
                       "&Perform Find\tEnter 4", " 5 sep", "&Omit 6", "Omit &Multiple... 7",
                       " 8 sep", "View as &Form 9", "View as &List 10"}));
    EXPECT_EQ(GetMenuItemID(ML_GetWinMenuHandle(select), 0), UINT(5 << 8 | 1));
    EXPECT_TRUE(ItemEnabled(select, 4));
    DisableItem(select, 4);
    EXPECT_FALSE(ItemEnabled(select, 4)) << "its enable bit is clear";
    DeleteMenu(int16_t(5));
    // A menu of no items has its title all the same.
    MenuHandle font = Keep(GetMenuResource(11));
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(CountMItems(font), 0);
    EXPECT_EQ(GetMenuResource(9999), nullptr) << "no such resource";
}

TEST_F(ShellMenuTest, MenusEnterAndLeaveTheBar) {
    const uint8_t records[] = {7, 'R', 'e', 'c', 'o', 'r', 'd', 's'};
    MenuHandle mode = Keep(GetMenuResource(5));
    MenuHandle made = Keep(NewMenu(40, records));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(CountMItems(made), 0);
    ASSERT_EQ(M_InsertMenu(made, 0, 0), noErr);
    ASSERT_EQ(M_InsertMenu(mode, 40, 0), noErr) << "before the menu of ID 40";
    EXPECT_EQ(Bar(), (Strings{"&Select", "Records"}));
    EXPECT_EQ(GetSubMenu(GetMenu(frame_), 0), ML_GetWinMenuHandle(mode));
    DisableItem(made, 0);  // greyed in the bar
    MenuHandle font = Keep(GetMenuResource(11));
    ASSERT_EQ(M_InsertMenu(font, 77, 0), noErr) << "an ID not listed: at the end";
    ASSERT_EQ(M_InsertMenu(Keep(NewMenu(41, records)), -1, 0), noErr) << "a submenu";
    EXPECT_EQ(Bar(), (Strings{"&Select", "Records grey", "Font"}));

    DeleteMenu(int16_t(5));
    EXPECT_EQ(Bar(), (Strings{"Records grey", "Font"}));
    EXPECT_EQ(CountMItems(mode), 10) << "the menu stays its owner's";
    DeleteMenu(int16_t(41));  // a submenu: the bar stays
    DeleteMenu(int16_t(5));   // no longer listed
    EXPECT_EQ(Bar(), (Strings{"Records grey", "Font"}));
    DeleteMenu(int16_t(11));
    DeleteMenu(int16_t(40));
    EXPECT_EQ(Bar(), Strings{});
}

TEST_F(ShellMenuTest, AppendIndStringsStopsAtTheFirstEmptyEntry) {
    const uint8_t title[] = {4, 'L', 'i', 's', 't'};
    MenuHandle menu = Keep(NewMenu(42, title));
    ASSERT_NE(menu, nullptr);
    const HINSTANCE library = ResourceInstance;
    ResourceInstance = GetModuleHandleA(nullptr);  // the list with a gap at 3
    AppendIndStrings(menu, 7001);
    ResourceInstance = library;
    ASSERT_EQ(CountMItems(menu), 2);
    // The texts stand as written: no shortcut, no greyed item, no third item.
    uint8_t text[256] = {};
    GetItem(menu, 1, text);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(text + 1), text[0]), "Red/R");
    GetItem(menu, 2, text);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(text + 1), text[0]), "(Green;Blue");
    uint8_t key = 1;
    (void)GetItemCmd(menu, 1, &key);
    EXPECT_EQ(key, 0);
    EXPECT_TRUE(ItemEnabled(menu, 2));
}

// Pop-ups that end without tracking: no frame to own them, so nothing is
// chosen; the capture is let go, and a menu of class 2 is left listed as a
// submenu while a swatch menu (class 1) is never listed.
TEST_F(ShellMenuTest, APopUpThatCannotBeTrackedChoosesNothing) {
    const uint8_t title[] = {1, 'P'};
    for (int16_t id : {int16_t(42), int16_t(17)}) {
        SCOPED_TRACE(id);
        MenuHandle menu = Keep(NewMenu(id, title));
        ASSERT_NE(menu, nullptr);
        ASSERT_EQ(M_AppendMenu(menu, title), noErr);
        SetMouseCaptured(true);
        EXPECT_EQ(PopUpMenuSelectEx(menu, 10, 10, 1, 0, nullptr, 0), 0);
        EXPECT_FALSE(MouseCaptured());
        EXPECT_FALSE(InPopUpMenu());
        EXPECT_EQ(GetMenuHandle(id), MenuPopupClass(id) == 1 ? nullptr : menu);
        DeleteMenu(id);
    }
}

// A tracked pop-up: the user takes the first item; the command the frame
// was sent is decoded by the menu's class.
TEST_F(ShellMenuTest, ATrackedPopUpGivesTheChosenItem) {
    const uint8_t title[] = {1, 'P'};
    const HWND frame = FrameWindow;
    FrameWindow = frame_;
    ShowWindow(frame_, SW_SHOW);
    SetActiveWindow(frame_);
    plat::SetIdleHook([](const plat::IdleState&) {
        plat::PressKey(VK_DOWN);
        plat::PressKey(VK_RETURN);
        return true;
    });
    struct Case {
        int16_t id;
        int32_t chosen;
    };
    // Class 2: menu and item from the id's two bytes; class 0: the whole id,
    // which a menu listed as the toolbox's own pop-up kind gives as the item.
    for (const Case& c : {Case{42, 42 << 16 | 1}, Case{7, 7 << 16 | 1}}) {
        SCOPED_TRACE(c.id);
        MenuHandle menu = Keep(NewMenu(c.id, title));
        ASSERT_EQ(M_AppendMenu(menu, title), noErr);
        EXPECT_EQ(PopUpMenuSelectEx(menu, 50, 50, 1, 0, frame_, 0), c.chosen);
        EXPECT_FALSE(InPopUpMenu());
        DeleteMenu(c.id);
    }
    plat::SetIdleHook({});
    FrameWindow = frame;
}

// Every command menu: its title and item count, its submenu items (command
// key 27, the submenu as mark) and its hidden items (command key 1: absent
// from the Windows menu, yet answered for).
TEST_F(ShellMenuTest, CommandMenusBuildFromTheResourceLibrary) {
    struct Submenu {
        int16_t item, menu;
    };
    const struct {
        int16_t number;
        const char* title;
        int16_t items;
        std::vector<Submenu> submenus;
        std::vector<int16_t> hidden;
    } cases[] = {
        {2, "&File", 19, {{5, 28}, {6, 22}, {12, 20}}, {17, 18, 19}},
        {3, "&Edit", 19, {{12, 10}, {13, 21}, {14, 12}, {16, 29}}, {17, 18, 19}},
        {4, "&Mode", 17, {}, {16, 17}},
        {5, "&Select", 10, {}, {}},
        {6, "Forma&t", 10, {{1, 11}, {2, 13}, {3, 14}, {4, 15}, {5, 19}, {6, 18}}, {}},
        {7, "S&cript", 2, {}, {}},
        {9, "Navigation", 16, {}, {}},
        {10, "Paste Special", 15, {}, {15}},
        {11, "Font", 0, {}, {}},
        {12, "Spelling", 8, {}, {}},
        {13, "Size", 14, {}, {}},
        {14, "Style", 17, {}, {}},
        {15, "Align Text", 16, {}, {9, 10, 11, 12, 13, 14, 15, 16}},
        {16, "Line Width", 11, {}, {}},
        {17, "*", 0, {}, {}},
        {18, "Text Color", 8, {}, {}},
        {19, "Line Spacing", 4, {}, {}},
        {20, "Import/Export", 4, {}, {}},
        {21, "Objects", 5, {}, {}},
        {22, "Access Privileges", 3, {}, {}},
        {23, "&Mode", 15, {}, {}},
        {24, "&Show", 13, {}, {}},
        {25, "&Arrange", 14, {}, {}},
        {26, "Forma&t", 19, {{1, 11}, {2, 13}, {3, 14}, {4, 15}, {5, 19}, {6, 18}}, {}},
        {27, "Units", 3, {}, {}},
        {28, "Define", 3, {}, {}},
        {29, "Preferences", 2, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.number);
        MenuHandle menu = Keep(GetMenuResource(c.number));
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(CountMItems(menu), c.items);
        for (const Submenu& sub : c.submenus) {
            uint8_t key = 0, mark = 0;
            GetItemCmd(menu, sub.item, &key);
            GetItemMark(menu, sub.item, &mark);
            EXPECT_EQ(key, 27) << sub.item;
            EXPECT_EQ(mark, sub.menu) << sub.item;
        }
        ASSERT_EQ(M_InsertMenu(menu, 0, 0), noErr);
        EXPECT_EQ(Bar().back(), c.title);
        const Strings shown = Items(ML_GetWinMenuHandle(menu));
        EXPECT_EQ(shown.size(), size_t(c.items) - c.hidden.size());
        for (int16_t item : c.hidden) {
            EXPECT_TRUE(ItemEnabled(menu, item)) << item;
            for (int p = 0; p < GetMenuItemCount(ML_GetWinMenuHandle(menu)); ++p)
                EXPECT_NE(GetMenuItemID(ML_GetWinMenuHandle(menu), p), UINT(c.number << 8 | item));
        }
        DeleteMenu(c.number);
    }
}

TEST_F(ShellMenuTest, FrameMenuHoldsTheWindowAndHelpItems) {
    HMENU frame = LoadMenuA(ResourceInstance, "QXPRO3APP");
    ASSERT_NE(frame, nullptr);
    ASSERT_EQ(GetMenuItemCount(frame), 2);
    EXPECT_EQ(Items(frame), (Strings{"&Window", "&Help"}));
    auto ids = [](HMENU popup) {
        std::vector<UINT> list;
        for (int p = 0; p < GetMenuItemCount(popup); ++p) list.push_back(GetMenuItemID(popup, p));
        return list;
    };
    EXPECT_EQ(ids(GetSubMenu(frame, 0)), (std::vector<UINT>{0x801, 0x802, 0x803}));
    EXPECT_EQ(ids(GetSubMenu(frame, 1)), (std::vector<UINT>{0x2401, 0x2402, 0x2403, 0, 0x2405}));
    DestroyMenu(frame);
}

// The compiled menus, tables and string lists, read by a reference reader
// written from their layouts, against what the menu manager and the string
// reader give.
TEST_F(ShellMenuTest, CompiledResourcesAgreeWithTheReferenceReader) {
    const auto hex = HexBytes;
    auto bytes = [&](const char* name, const char* type) {
        HRSRC found = FindResourceA(ResourceInstance, name, type);
        EXPECT_NE(found, nullptr) << type;
        if (!found) return std::string();
        return hex(LockResource(LoadResource(ResourceInstance, found)),
                   SizeofResource(ResourceInstance, found));
    };
    std::string input;
    for (int16_t number = 2; number <= 29; ++number) {
        if (number == 8) continue;  // the frame's own Window menu
        MenuHandle menu = Keep(GetMenuResource(number));
        ASSERT_NE(menu, nullptr) << number;
        input += "MENU\t" + std::to_string(number) + "\t" +
                 bytes(MAKEINTRESOURCEA(number), "MAC_MENU") + "\t" +
                 bytes(MAKEINTRESOURCEA(number), "MENU_STR_");
        for (int16_t item = 1; item <= CountMItems(menu); ++item) {
            uint8_t text[256] = {};
            GetItem(menu, item, text);
            input += "\t" + hex(text, 1u + text[0]);
        }
        input += "\n";
    }
    for (const char* table : {"BRWSACCELS", "LAYOUTACCELS", "IPACCELS"})
        input += std::string("ACCEL\t") + table + "\t" + bytes(table, RT_ACCELERATOR) + "\n";
    const std::string script = QX_TEST_SCRIPTS "/command_resources_check.py ";
    const std::string folder = QX_TEST_SCRIPTS "/../../../helpers/resources";
    std::istringstream entries(RunReferenceCheck(script + "--list " + folder, "").output);
    int strings = 0;
    for (std::string list, index; entries >> list >> index; ++strings) {
        uint8_t text[256] = {};
        GetIndexedString(text, int16_t(std::stoi(list)), int16_t(std::stoi(index)));
        input += "STR\t" + list + "\t" + index + "\t" + hex(text, 1u + text[0]) + "\n";
    }
    EXPECT_GT(strings, 300) << "python3 and the resource scripts are needed";
    const ReferenceCheck check = RunReferenceCheck(script + folder, input);
    EXPECT_EQ(check.status, 0) << check.output;
}

}  // namespace
