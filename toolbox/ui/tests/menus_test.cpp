// Menus built from resource menus, listed in a frame's menu bar, hung as
// submenus and split into columns; the item store; and the item calls,
// read back through the Windows menu calls.
#include "toolbox/menus.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "core/tests/utilities_fixture.h"
#include "toolbox/settings.h"
#include "ui/menu_items.h"
#include "win/mdi.h"
#include "win/menus.h"
#include "win/metrics.h"
#include "win/modules.h"
#include "win/resources.h"
#include "win/string_compare.h"
#include "win/system_colours.h"

namespace {

using Strings = std::vector<std::string>;

// A child of the frame that answers WM_MDIGETACTIVE as a maximised MDI
// child would.
LRESULT CALLBACK MaximisedChildProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
    // Passing the rest to DefWindowProcA matters from the first message on: window creation
    // depends on the default answer to WM_NCCREATE, which zero would turn into a failure.
    if (m != WM_MDIGETACTIVE) return DefWindowProcA(w, m, wp, lp);
    // The sender of WM_MDIGETACTIVE may pass a null lParam when it doesn't care about the
    // maximised state, hence the test before the write.
    if (lp) *reinterpret_cast<BOOL*>(lp) = TRUE;
    // The return value names the active child. By answering with its own handle the window plays
    // both the MDI client and its child.
    return reinterpret_cast<LRESULT>(w);
}

// Gives a test a frame window with an empty menu bar, a menu list and an item store. Menus made
// through Resource and Made are remembered in made_ and disposed by TearDown, so a test frees one
// itself only if it also takes it out of made_.
class MenusTest : public qxtest::UtilitiesTest {
  protected:
    void SetUp() override {
        UtilitiesTest::SetUp();
        // The resource instance outlives the test, so the one in force is noted here and put back
        // by TearDown.
        before_ = GetQXToolsResourceInstance();
        // The resource menus the tests ask for by number are looked up in the test program itself,
        // which is what GetModuleHandleA(nullptr) names.
        ASSERT_TRUE(SetQXToolsResourceInstance(GetModuleHandleA(nullptr)));
        WNDCLASSA wc{};
        wc.lpfnWndProc = DefWindowProcA;
        wc.lpszClassName = "QxtMenuFrame";
        // The result is not looked at: once an earlier test of the same process has registered the
        // class, a second registration fails, and the old class serves as well. The window made
        // next is what gets asserted.
        RegisterClassA(&wc);
        // The bar from CreateMenu starts empty, so Bar() shows just what a test puts there. It
        // belongs to the window and goes with it in DestroyWindow.
        frame_ = CreateWindowExA(0, "QxtMenuFrame", "Frame", WS_OVERLAPPEDWINDOW, 0, 0, 400, 300,
                                 nullptr, CreateMenu(), nullptr, nullptr);
        ASSERT_NE(frame_, nullptr);
        // Fills list_ and store_, which later calls take; without them no menu can be made, hence
        // the ASSERT.
        ASSERT_EQ(ML_InitMenus(nullptr, &list_, &store_, 0, frame_), noErr);
    }
    void TearDown() override {
        // The bar is emptied first so that no menu is still listed when it is disposed. The store
        // and the list go after the menus, and the frame with its bar last.
        ML_ClearMenuBar(list_);
        for (auto it = made_.rbegin(); it != made_.rend(); ++it) M_DisposeMenu(*it);
        ML_MenuShutdown(&store_, &list_);
        DestroyWindow(frame_);
        SetQXToolsResourceInstance(before_);
        UtilitiesTest::TearDown();
    }
    // A null menu passes through unrecorded: failed loads can be compared with nullptr by the test
    // without TearDown disposing null.
    MenuHandle Keep(MenuHandle m) {
        if (m) made_.push_back(m);
        return m;
    }
    MenuHandle Resource(int16_t number) { return Keep(ML_GetMenu(store_, number, list_)); }
    // `items` is written in the syntax of M_AppendMenu, with semicolons between items. Left empty,
    // it makes a menu without items, to be filled by the test.
    MenuHandle Made(int16_t id, const std::string& title, const std::string& items = "") {
        MenuHandle m = Keep(ML_NewMenu(id, P(title).data(), store_, list_));
        if (m && !items.empty()) {
            EXPECT_EQ(M_AppendMenu(m, P(items).data()), noErr);
        }
        return m;
    }

    // Each Windows item: its text, its id's item part (or "popup"), and
    // its state.
    static Strings Items(HMENU win, int idShift = 8) {
        Strings items;
        for (int p = 0; p < GetMenuItemCount(win); ++p) {
            char text[128] = {};
            GetMenuStringA(win, UINT(p), text, sizeof text, MF_BYPOSITION);
            const UINT state = GetMenuState(win, UINT(p), MF_BYPOSITION);
            std::string line = text;
            // GetMenuItemID gives no usable ID for an item that opens a pop-up, so the word stands
            // in its place. Otherwise the low idShift bits are shown: with 8, the ID 10241 (40 <<
            // 8 | 1) prints as 1; with 16, the whole ID word is seen.
            if (state & MF_POPUP)
                line += " popup";
            else if (!(state & MF_SEPARATOR))
                line += " " + std::to_string(GetMenuItemID(win, p) & ((1u << idShift) - 1));
            if (state & MF_SEPARATOR) line += " sep";
            if (state & MF_GRAYED) line += " grey";
            if (state & MF_CHECKED) line += " checked";
            if (state & MF_MENUBARBREAK) line += " break";
            items.push_back(line);
        }
        return items;
    }
    static Strings Items(MenuHandle menu) { return Items(ML_GetWinMenuHandle(menu)); }
    // Titles are read from the frame's real menu bar and not from the list, so an entry put there
    // by Windows calls, such as "sys" in MenuBarPlaces, appears too.
    Strings Bar() const {
        Strings titles;
        const HMENU bar = GetMenu(frame_);
        for (int p = 0; p < GetMenuItemCount(bar); ++p) {
            char text[64] = {};
            GetMenuStringA(bar, UINT(p), text, sizeof text, MF_BYPOSITION);
            std::string line = text;
            if (GetMenuState(bar, UINT(p), MF_BYPOSITION) & MF_GRAYED) line += " grey";
            titles.push_back(line);
        }
        return titles;
    }
    static std::string Text(MenuHandle menu, int16_t item) {
        // GetItem writes a length byte and then the text, so 256 bytes hold the longest possible
        // answer, 255 characters, and the string starts at text + 1.
        unsigned char text[256];
        GetItem(menu, item, text);
        return std::string(reinterpret_cast<char*>(text + 1), text[0]);
    }

    HINSTANCE before_ = nullptr;
    HWND frame_ = nullptr;
    Handle list_ = nullptr;
    Handle store_ = nullptr;
    // In order of making; TearDown walks it backwards.
    std::vector<MenuHandle> made_;
};

// Menu 2 is read back through the item calls while still unlisted, menu 3 shows a title without
// items, and four further numbers must yield null instead of a half-built menu.
TEST_F(MenusTest, ResourceMenusAndTheirFailures) {
    MenuHandle edit = Resource(2);
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(CountMItems(edit), 5);
    EXPECT_EQ(Text(edit, 1), "&Undo");
    EXPECT_EQ(Text(edit, 2), "(-") << "a separator keeps its text";
    uint8_t key = 0, mark = 0;
    EXPECT_EQ(GetItemCmd(edit, 1, &key), 'Z');
    EXPECT_EQ(GetItemCmd(edit, 3, &key), 'V') << "the command key replaces the alternative";
    // Command key 27 together with the mark marks an item that opens a submenu: the mark, 30 here,
    // is then the submenu's menu ID and not a character to show.
    EXPECT_EQ(GetItemCmd(edit, 5, &key), 27) << "a submenu item";
    GetItemMark(edit, 5, &mark);
    EXPECT_EQ(mark, 30);
    EXPECT_TRUE(ItemChecked(edit, 4));
    EXPECT_FALSE(ItemEnabled(edit, 3));
    EXPECT_TRUE(ItemEnabled(edit, 4));
    EXPECT_EQ(GetMenuItemCount(ML_GetWinMenuHandle(edit)), 0) << "built only when listed";
    EXPECT_FALSE(MenuInstalled(edit));

    MenuHandle empty = Resource(3);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(CountMItems(empty), 0);
    EXPECT_FALSE(ItemEnabled(empty, 0)) << "its title starts disabled";
    // Before ID 0, which no menu here has, means at the end of the bar. Listing is also what makes
    // the disabled title visible as a grey entry.
    ASSERT_EQ(M_InsertMenu(empty, 0, 0), noErr);
    EXPECT_EQ(Bar(), Strings{"Empty grey"});

    // A record shorter than its item count, a string list running past its
    // resource, a missing string list, a missing record.
    for (int16_t number : {int16_t(4), int16_t(6), int16_t(7), int16_t(999)})
        EXPECT_EQ(Resource(number), nullptr) << number;
}

TEST_F(MenusTest, AppendedItemSyntax) {
    // In this syntax "/Z" gives the command key, "(" disables the item and "(-" makes a separator.
    // The separator counts as item 2, so Paste is item 3.
    MenuHandle m = Made(40, "Edit", "Undo/Z;(-;(Paste");
    // "!" takes the next byte as the mark, and 0xC3 is the check mark; a carriage return separates
    // items as a semicolon does; "^1" is taken out of the text, leaving "Iconx". More gets command
    // key 0x1B (27) and mark 0x1E (30), which makes it a submenu item. Three items join the three
    // from Made, giving six.
    ASSERT_EQ(M_AppendMenu(m, P("Ruler!\xC3\rIcon^1x;More/\x1B!\x1E;;Never").data()), noErr);
    ASSERT_EQ(CountMItems(m), 6) << "an empty item ends the text";
    ASSERT_EQ(M_InsertMenu(m, 0, 0), noErr);
    EXPECT_EQ(Items(m),
              (Strings{"Undo 1", " sep", "Paste 3 grey", "Ruler 4 checked", "Iconx 5", "More 6"}));
    // The menu is already listed, so this also shows that the switch rewrites the texts of
    // standing Windows menus, without a new M_InsertMenu.
    ML_ToggleMacAccels(list_, store_, 1);
    EXPECT_EQ(Items(m)[0], "Undo\tCtrl+Z 1") << "the shortcut shown with the switch on";
    EXPECT_EQ(Items(m)[5], "More 6") << "a submenu item shows no shortcut";
    uint8_t key = 0;
    EXPECT_EQ(GetItemCmd(m, 6, &key), 27);
    EXPECT_EQ(Text(m, 3), "Paste");
    // After listing, appended items reach the Windows menu too.
    M_AppendMenu(m, P("Late/L").data());
    EXPECT_EQ(Items(m).back(), "Late\tCtrl+L 7");
}

// One item text is installed under different flags. The access key marker, the shortcut after the
// tab, the doubled ampersand and the hidden third item each react to a flag of their own.
TEST_F(MenusTest, InstallFlagsShapeTheShownItems) {
    const struct {
        int16_t flags;
        Strings items;
    } cases[] = {
        {0, {"&Save\tF2 1", "R&&D 2", "Long 4"}},
        {kInstallNoShortcut, {"&Save 1", "R&&D 2", "Long 4"}},
        {kInstallNoAccessKey, {"Save\tF2 1", "R&&D 2", "Long 4"}},
        {kInstallLiteralAmpers, {"&&Save\tF2 1", "R&&&&D 2", "Long 4"}},
        {kInstallHidden | kInstallPositionIds, {"&Save\tF2 1", "R&&D 2", "Hidden 3", "Long 4"}},
    };
    for (const auto& c : cases) {
        MenuHandle m = Made(50, "Flags", "&Save\tF2;R&&D;Hidden;Long");
        // Command key 1 hides an item. Item 3 then drops out of the Windows menu, but Long keeps
        // its number: the IDs run 1, 2, 4 unless kInstallHidden brings item 3 back.
        ML_SetItemCmd(m, 3, 1, 0);
        ASSERT_EQ(M_InsertMenu(m, -1, c.flags), noErr);
        EXPECT_EQ(Items(m), c.items) << c.flags;
        // Takes this menu off the list before the next case lists another one with the same ID 50.
        // The menu itself lives until TearDown.
        ML_DeleteMenu(list_, 50);
    }
}

TEST_F(MenusTest, MenuBarPlaces) {
    // No items are needed, since this test looks at titles and their order.
    MenuHandle a = Made(10, "A"), b = Made(11, "B"), c = Made(12, "C");
    ASSERT_EQ(M_InsertMenu(a, 0, 0), noErr);
    ASSERT_EQ(M_InsertMenu(b, 77, 0), noErr) << "before an ID not listed: at the end";
    EXPECT_TRUE(MenuInstalled(b)) << "inserted last";
    EXPECT_EQ(Bar(), (Strings{"A", "B"}));
    EXPECT_EQ(ML_GetMHandle(list_, 11), b);

    // While the active MDI child is maximised its system menu stands first.
    const HMENU bar = GetMenu(frame_);
    // Windows puts the maximised child's system menu at position 0 of the bar; this entry imitates
    // it. From here on a listed menu's place in the bar is one more than its place in the list.
    InsertMenuA(bar, 0, MF_BYPOSITION | MF_STRING, 1, "sys");
    WNDCLASSA wc{};
    wc.lpfnWndProc = MaximisedChildProc;
    wc.lpszClassName = "QxtMaximisedChild";
    RegisterClassA(&wc);
    HWND child = CreateWindowExA(0, "QxtMaximisedChild", "", WS_CHILD, 0, 0, 10, 10, frame_,
                                 nullptr, nullptr, nullptr);
    // ID 11 is B, second in the list and third in the bar. C must land at bar position 2; without
    // allowing for "sys" it would come before A.
    ASSERT_EQ(M_InsertMenu(c, 11, 0), noErr);
    EXPECT_EQ(Bar(), (Strings{"sys", "A", "C", "B"}));
    // Item 0 stands for the menu's title, so this greys the entry in the bar. The grey state must
    // then survive the new title set below.
    DisableItem(c, 0);
    EXPECT_EQ(Bar(), (Strings{"sys", "A", "C grey", "B"}));
    ML_SetTitle(c, P("Cc").data());
    EXPECT_EQ(Bar(), (Strings{"sys", "A", "Cc grey", "B"}));
    EXPECT_EQ(GetSubMenu(bar, 2), ML_GetWinMenuHandle(c));
    ML_DeleteMenu(list_, 10);
    EXPECT_EQ(Bar(), (Strings{"sys", "Cc grey", "B"}));
    DestroyWindow(child);
    // Takes away the imitated system menu now that the maximised child is gone, so that the final
    // check can expect an empty bar.
    RemoveMenu(bar, 0, MF_BYPOSITION);

    ML_DeleteMenu(list_, 99);  // not listed
    // Clearing the bar unlists the menus without disposing them: b is still a valid handle for the
    // next checks and for TearDown.
    EXPECT_EQ(ML_ClearMenuBar(list_), noErr);
    EXPECT_EQ(Bar(), Strings{});
    EXPECT_FALSE(MenuInstalled(b));
}

// The parent's item 5 holds command key 27 and mark 30, and menu 30 is Format. The link is by
// number, so the two menus can be listed in either order and the item changes between plain and
// pop-up as Format comes and goes.
TEST_F(MenusTest, SubmenusHangUnderTheirItems) {
    MenuHandle edit = Resource(2), format = Resource(30);
    ASSERT_TRUE(edit && format);
    ASSERT_EQ(M_InsertMenu(edit, 0, 0), noErr);
    EXPECT_EQ(Items(edit)[4], "&Format 5") << "no submenu listed yet: a plain item";
    ASSERT_EQ(M_InsertMenu(format, -1, 0), noErr);
    EXPECT_EQ(Bar(), Strings{"Edit"}) << "a submenu stands outside the bar";
    EXPECT_EQ(GetSubMenu(ML_GetWinMenuHandle(edit), 4), ML_GetWinMenuHandle(format));
    EXPECT_TRUE(MenuInstalled(format));
    EXPECT_EQ(Items(format), (Strings{"&Plain Text 1", "&Bold 2"}));

    // Leaving the list, the parent's item stays a plain item with its mark
    // and flag, and takes the submenu again on the next listing.
    ML_DeleteMenu(list_, 30);
    EXPECT_EQ(Items(edit)[4], "&Format 5");
    uint8_t key = 0, mark = 0;
    EXPECT_EQ(GetItemCmd(edit, 5, &key), 27);
    GetItemMark(edit, 5, &mark);
    EXPECT_EQ(mark, 30);
    ASSERT_EQ(M_InsertMenu(format, -1, 0), noErr);
    EXPECT_EQ(GetSubMenu(ML_GetWinMenuHandle(edit), 4), ML_GetWinMenuHandle(format));

    // The parent leaves and is freed: the submenu's Windows menu lives on.
    const HMENU formatWin = ML_GetWinMenuHandle(format);
    ML_DeleteMenu(list_, 2);
    // Edit was the first menu made, so it stands first in made_. It is disposed here by hand, and
    // its entry has to go or TearDown would dispose it twice.
    made_.erase(made_.begin());
    M_DisposeMenu(edit);
    // DestroyMenu takes along the submenus still attached to a menu, so this holds only if Format
    // was detached before the parent's Windows menu was destroyed.
    EXPECT_TRUE(IsMenu(formatWin));
    EXPECT_EQ(Items(format).size(), 2u);
}

// Writes the raw bytes of both menu resources and the Windows items built from them as JSON, and
// lets a separate reader of the resources judge whether they agree. Its exit status is the result.
TEST_F(MenusTest, TheResourcesReaderAgreesWithTheBuiltMenus) {
    MenuHandle edit = Resource(2), format = Resource(30);
    ASSERT_TRUE(edit && format);
    ML_ToggleMacAccels(list_, store_, 1);
    ASSERT_EQ(M_InsertMenu(edit, 0, 0), noErr);
    ASSERT_EQ(M_InsertMenu(format, -1, 0), noErr);
    // Two hex digits per byte. A resource that isn't found leaves `bytes` null and gives an empty
    // string, so the mismatch is reported by the reader.
    auto hex = [](int16_t number, const char* type) {
        HRSRC found = FindResourceA(nullptr, MAKEINTRESOURCEA(uint16_t(number)), type);
        const auto* bytes = static_cast<const uint8_t*>(LockResource(LoadResource(nullptr, found)));
        std::string out;
        char two[3];
        for (DWORD i = 0; bytes && i < SizeofResource(nullptr, found); ++i) {
            std::snprintf(two, sizeof two, "%02x", bytes[i]);
            out += two;
        }
        return out;
    };
    std::string json = "[";
    for (MenuHandle m : {edit, format}) {
        const int16_t number = GetMenuID(m);
        json += std::string(json.size() > 1 ? "," : "") + "{\"mac_menu\":\"" +
                hex(number, "MAC_MENU") + "\",\"menu_str\":\"" + hex(number, "MENU_STR_") +
                "\",\"items\":[";
        const HMENU win = ML_GetWinMenuHandle(m);
        for (int p = 0; p < GetMenuItemCount(win); ++p) {
            char text[128] = {};
            GetMenuStringA(win, UINT(p), text, sizeof text, MF_BYPOSITION);
            // The tab before a shortcut is the one character escaped, so the texts of these menus
            // must hold no quote or backslash for the JSON to stay readable.
            std::string escaped;
            for (const char* c = text; *c; ++c)
                escaped += *c == '\t' ? std::string("\\t") : std::string(1, *c);
            json += std::string(p ? "," : "") + "{\"text\":\"" + escaped +
                    "\",\"state\":" + std::to_string(GetMenuState(win, UINT(p), MF_BYPOSITION)) +
                    ",\"id\":" + std::to_string(GetMenuItemID(win, p)) + "}";
        }
        json += "]}";
    }
    json += "]";
    const std::string path = root() + "/menus.json";
    // The unnamed stream is closed at the end of this statement, so the file is complete on disk
    // before the reader starts.
    std::ofstream(path) << json;
    std::string output;
    // With 2>&1 the reader's error output arrives in the same pipe and is shown as the failure
    // message. The pipe is read to its end before pclose, so a long report can't block the reader.
    FILE* pipe = popen((std::string(QX_MENU_REFERENCE) + " " + path + " 2>&1").c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe)) output += buffer;
    EXPECT_EQ(pclose(pipe), 0) << output;
}

TEST_F(MenusTest, FontMenusCarryTheConfigureItem) {
    MenuHandle fonts = Made(11, "Font", "Size;Arial;Courier");
    // The flags are set before the menu is listed, because the Windows items and their IDs are
    // built at that moment.
    menus::Record(fonts)->flags |= kMenuFlagFonts;
    for (int16_t k : {int16_t(2), int16_t(3)})
        SetMItemFlags(store_, menus::Keys(fonts)[k - 1], kMenuItemFont | kMenuItemNoPreview);
    ASSERT_EQ(M_InsertMenu(fonts, 0, 0), noErr);
    const HMENU win = ML_GetWinMenuHandle(fonts);
    // A font menu's IDs keep the menu ID above 12 bits instead of 8. For menu 11 the base is 11 <<
    // 12 = 45056, so Size is 45057, and the configure item, base + 0xFFF, is 49151. Font items
    // also carry bit 0x8000, which 45056 has set already: Arial stays 45058.
    EXPECT_EQ(Items(win, 16), (Strings{"Size 45057", "Configure/More &Fonts... 49151", " sep",
                                       "Arial 45058", "Courier 45059"}));
    EXPECT_EQ(GetMenuItemID(win, 1), UINT((11 << 12) + 0xFFF));
    EXPECT_EQ(GetMenuItemID(win, 3), UINT((11 << 12) | 0x8000 | 2));
    // A change to a font item finds its Windows item below the configure item.
    CheckItem(fonts, 3, true);
    // The configure item and its separator push Arial, item 2, to Windows position 3. Using the
    // item number as a position would grey the configure item.
    DisableItem(fonts, 2);
    EXPECT_EQ(Items(win, 16)[3], "Arial 45058 grey");
    EXPECT_EQ(Items(win, 16)[4], "Courier 45059 checked");
}

TEST_F(MenusTest, LongMenusSplitIntoColumns) {
    const int line = GetSystemMetrics(SM_CYMENU) + GetSystemMetrics(SM_CYBORDER);
    // Whole lines that fit the height of the screen. The expectations are built from this number,
    // so the test holds for other screen sizes.
    const int perColumn = GetSystemMetrics(SM_CYSCREEN) / line;
    MenuHandle m = Made(20, "Long");
    for (int i = 1; i <= 2 * perColumn + 5; ++i)
        M_AppendMenu(m, P("Item " + std::to_string(i)).data());
    ASSERT_EQ(M_InsertMenu(m, 0, 0), noErr);
    ToggleItemBreak(m, 3, true);
    ML_CalcMenuSize(m, 0);
    // Collects item numbers, counted from 1, where a new column starts.
    auto breaks = [&] {
        std::vector<int> at;
        const HMENU win = ML_GetWinMenuHandle(m);
        for (int p = 0; p < GetMenuItemCount(win); ++p)
            if (GetMenuState(win, UINT(p), MF_BYPOSITION) & MF_MENUBARBREAK) at.push_back(p + 1);
        return at;
    };
    // The program's break restarts the first column at item 3.
    EXPECT_EQ(breaks(), (std::vector<int>{3, 3 + perColumn, 3 + 2 * perColumn}));
    while (CountMItems(m) > 10) DelMenuItem(m, CountMItems(m));
    // With ten items left the computed breaks must be gone, while the one at item 3 was set by the
    // program and isn't the calculation's to remove.
    ML_CalcMenuSize(m, 0);
    EXPECT_EQ(breaks(), std::vector<int>{3}) << "the program's break stays";
}

TEST_F(MenusTest, ItemCallsKeepTheWindowsMenuInStep) {
    MenuHandle m = Made(40, "Items", "A;B;C;D;E");
    ASSERT_EQ(M_InsertMenu(m, 0, 0), noErr);
    DelMenuItem(m, 3);
    EXPECT_EQ(Items(m), (Strings{"A 1", "B 2", "D 3", "E 4"}));
    // Deleting C moves D and E down by one, and their IDs have to follow: 40 << 8 | 3 = 10243 now
    // belongs to D.
    for (int p = 0; p < 4; ++p)
        EXPECT_EQ(GetMenuItemID(ML_GetWinMenuHandle(m), p), UINT(40 << 8 | (p + 1)));

    // A mark of 0xC3 checks exactly as CheckItem does.
    SetItemMark(m, 1, kMenuCheckMark);
    CheckItem(m, 2, true);
    EXPECT_EQ(Items(m)[0], "A 1 checked");
    EXPECT_EQ(Items(m)[1], "B 2 checked");
    EXPECT_TRUE(ItemChecked(m, 1));
    uint8_t mark = 0;
    GetItemMark(m, 2, &mark);
    EXPECT_EQ(mark, kMenuCheckMark);
    // An item counts as checked by its mark being the check mark, so another character in its
    // place unchecks it.
    SetItemMark(m, 1, 'x');
    EXPECT_FALSE(ItemChecked(m, 1));

    // A hidden item leaves the Windows menu when it is built again.
    ML_SetItemCmd(m, 2, 1, 0);
    EXPECT_EQ(Items(m).size(), 4u) << "kept until built again";
    ML_DeleteMenu(list_, 40);
    ASSERT_EQ(M_InsertMenu(m, 0, 0), noErr);
    EXPECT_EQ(Items(m), (Strings{"A 1", "D 3", "E 4"}));
    // A command key other than 1 ends the hiding. B returns between A and D, still checked, and
    // this time the standing Windows menu is changed at once.
    ML_SetItemCmd(m, 2, 'K', 0);
    EXPECT_EQ(Items(m), (Strings{"A 1", "B 2 checked", "D 3", "E 4"}))
        << "shown again in its place";
    SetItem(m, 3, P("Dee").data());
    EXPECT_EQ(Items(m)[2], "Dee 3");
}

TEST_F(MenusTest, ItemsFrom32OnAreGreyedToo) {
    MenuHandle m = Made(41, "Many");
    for (int i = 1; i <= 40; ++i) M_AppendMenu(m, P("I" + std::to_string(i)).data());
    ASSERT_EQ(M_InsertMenu(m, 0, 0), noErr);
    DisableItem(m, 40);
    EXPECT_EQ(Items(m)[39], "I40 40 grey");
    EXPECT_FALSE(ItemEnabled(m, 40));
    EnableItem(m, 40);
    EXPECT_EQ(Items(m)[39], "I40 40");
    ML_DisableItems(m, 0x6);  // items 1, 2, 33 and 34
    EXPECT_FALSE(ItemEnabled(m, 33));
    EXPECT_TRUE(ItemEnabled(m, 0)) << "bit 0 clear: the title stays";
    // A bit n of the mask covers item n and item n + 32, so 0x2 enables items 1 and 33 and leaves
    // 2 and 34 grey.
    EnableItems(m, 0x2);
    EXPECT_TRUE(ItemEnabled(m, 33));
    EXPECT_FALSE(ItemEnabled(m, 2));
}

TEST_F(MenusTest, TheStoreGrowsBy128AndStopsBeforeItsKeysWrap) {
    std::vector<uint16_t> keys;
    // Key 0 means failure and is not handed out, so 127 items fill a store of 128 places. The next
    // one forces the growth to 256 and gets key 128.
    for (int i = 0; i < 127; ++i)
        keys.push_back(NewMItem(store_, 0, "x", 0, nullptr, 0, nullptr, 0));
    EXPECT_EQ(menus::Head(store_)->capacity, 128);
    EXPECT_EQ(menus::Head(store_)->firstFree, 0);
    keys.push_back(NewMItem(store_, 0, "y", 0, nullptr, 'Q', nullptr, 0));
    EXPECT_EQ(menus::Head(store_)->capacity, 256);
    EXPECT_EQ(keys.back(), 128);
    char text[256];
    GetMItemText(store_, keys.back(), text, 0);
    EXPECT_STREQ(text, "y");
    EXPECT_STREQ(static_cast<const char*>(GetMItemHandle(store_, keys.back())), "y")
        << "fixed local memory: the handle is the text's address";
    FreeMItem(store_, 5);
    EXPECT_EQ(NewMItem(store_, 0, "z", 0, nullptr, 0, nullptr, 0), 5)
        << "a freed key is taken first";
    uint16_t key = 1, last = 0;
    while ((key = NewMItem(store_, 0, "", 0, nullptr, 0, nullptr, 0)) != 0) last = key;
    // 0xFFFF - 0x7F - 1 is 0xFF7F, and the capacity stops at 0xFF80, which is 511 blocks of 128.
    // One more block would make 0x10000, too large for a 16-bit key, so NewMItem answers 0.
    EXPECT_EQ(last, 0xFFFF - 0x7F - 1) << "the last key before 16 bits would wrap";
    EXPECT_EQ(menus::Head(store_)->capacity, 0xFF80);
    // The counter is 16 bits wide as well; the loop ends because `last` lies below 0xFFFF.
    for (uint16_t k = 1; k <= last; ++k) FreeMItem(store_, k);
}

TEST_F(MenusTest, FontItemsWithoutAPreviewShowTheirNames) {
    const uint16_t key = NewMItem(store_, kMenuItemFont, "Courier", 0, nullptr, 0, nullptr, 0);
    MEASUREITEMSTRUCT measure{};
    measure.CtlType = ODT_MENU;
    // The item data is the handle of the item's text in the store, and measuring and drawing both
    // find the item through it.
    measure.itemData = reinterpret_cast<ULONG_PTR>(GetMItemHandle(store_, key));
    ASSERT_TRUE(MenuHandleMeasureItem(&measure));
    EXPECT_EQ(measure.itemHeight % 2, 0u) << "raised to an even height";
    EXPECT_GT(measure.itemWidth, UINT(GetCheckWidth() + 2)) << "the name's extent and the check";

    // Drawn selected and checked on a white bitmap: the highlight fills it,
    // the name and the check mark stand on it.
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    // Made to match the screen DC: a bitmap matching the fresh memory DC would be monochrome, and
    // the colour counts below would fail.
    HBITMAP bitmap = CreateCompatibleBitmap(screen, 120, 24);
    HGDIOBJ old = SelectObject(dc, bitmap);
    DRAWITEMSTRUCT draw{};
    draw.CtlType = ODT_MENU;
    draw.itemState = ODS_SELECTED | ODS_CHECKED;
    draw.hDC = dc;
    draw.rcItem = RECT{0, 0, 120, int(measure.itemHeight)};
    draw.itemData = measure.itemData;
    ASSERT_TRUE(MenuHandleDrawItem(&draw));
    int highlight = 0, text = 0;
    for (int y = 0; y < int(measure.itemHeight); ++y)
        for (int x = 0; x < 120; ++x) {
            const COLORREF c = GetPixel(dc, x, y);
            // Exact matches are counted, so pixels blended at the edges of letters fall into
            // neither count. The limits are therefore loose: over half for the highlight, more
            // than ten for the text.
            highlight += c == GetSysColor(COLOR_HIGHLIGHT);
            text += c == GetSysColor(COLOR_HIGHLIGHTTEXT);
        }
    EXPECT_GT(highlight, 120 * int(measure.itemHeight) / 2);
    EXPECT_GT(text, 10);
    // A bitmap can't be deleted while it is selected into a DC, so the old one goes back first.
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
    ReleaseDC(nullptr, screen);
    FreeMItem(store_, key);
}

// A list of names for BinarySearch.
int32_t CompareNames(void*, const void* key, void* item) {
    // Case is ignored, which is why "courier" finds "Courier". The list must be sorted by the same
    // comparison.
    return lstrcmpiA(static_cast<const char*>(key), static_cast<const char*>(item));
}
int32_t CountNames(void* list) {
    return int32_t(static_cast<std::vector<const char*>*>(list)->size());
}
void* NameAt(void* list, int32_t index) {
    // The callback type returns a plain void pointer, so constness is cast away; CompareNames just
    // reads the name.
    return const_cast<char*>((*static_cast<std::vector<const char*>*>(list))[size_t(index)]);
}

TEST(MenuBinarySearch, FindsOrTellsTheInsertionPlace) {
    std::vector<const char*> names = {"Arial", "Courier", "Times"};
    // For a missing name the index is the place where it would keep the list sorted: Helvetica
    // falls between Courier (1) and Times (2) and gets 2, and Zapf after the last gets 3, the size
    // of the list.
    const struct {
        const char* key;
        bool found;
        int32_t index;
    } cases[] = {{"Arial", true, 0},      {"courier", true, 1},   {"Times", true, 2},
                 {"Helvetica", false, 2}, {"Aardvark", false, 0}, {"Zapf", false, 3},
                 {"Bodoni", false, 1}};
    for (const auto& c : cases) {
        // Starting at -1, which is no valid answer, shows up a search that leaves the index
        // unwritten.
        int32_t index = -1;
        EXPECT_EQ(BinarySearch(&names, c.key, CompareNames, CountNames, NameAt, &index), c.found)
            << c.key;
        EXPECT_EQ(index, c.index) << c.key;
    }
    std::vector<const char*> none;
    int32_t index = -1;
    EXPECT_FALSE(BinarySearch(&none, "A", CompareNames, CountNames, NameAt, &index));
    EXPECT_EQ(index, 0);
}

}  // namespace
