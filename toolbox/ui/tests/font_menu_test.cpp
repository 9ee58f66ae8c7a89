// The Font menu and the Configure Font Menu dialog as the user meets them:
// the faces sorted once each, hidden by their settings, drawn from their
// previews; the dialog's lists, buttons and switch; what OK, Cancel and
// Apply Font leave behind; and how the menu and the dialog look.
#include "toolbox/font_menu.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "plat/ui.h"
#include "qxtest/images.h"
#include "toolbox/font_preview.h"
#include "toolbox/font_table.h"
#include "toolbox/settings.h"
#include "ui/menu_items.h"
#include "ui/tests/font_test_support.h"
#include "ui/tests/menu_frame_fixture.h"
#include "win/controls.h"
#include "win/gdi_text.h"
#include "win/input.h"
#include "win/list_boxes.h"
#include "win/modules.h"
#include "win/string_compare.h"

namespace {

// Runs the Font menu and its dialog against known settings and a made-up printer, then reads the
// outcome from the menu's item flags, the saved settings and the commands the frame received. A
// test writes any extra setting first, calls Fill to build the menu, and hands its dialog steps to
// Expect before calling DoFontMenuDialog. That call returns only when one of the steps closes the
// dialog, so checks of what was kept come after it. The frame passes measuring and drawing on to
// the toolbox, which lets the owner-drawn previews appear.
constexpr int16_t kFontMenuId = 11;
// Id 8 belongs to whichever of two lists is showing the menu's faces. With the typeface switch off
// it is the plain list; after the switch goes on, the owner-drawn list answers to 8 and a hidden
// control to 10.
constexpr int kAvailable = 7, kInMenu = 8, kTypeface = 9;

class FontMenu : public qxtest::MenuFrameTest {
  protected:
    FontMenu() : MenuFrameTest(SIZE{640, 480}) {}

    void SetUp() override {
        MenuFrameTest::SetUp();
        // A fatal assertion in the base SetUp returns only from that function, so without this
        // test the setup would go on with no frame or menu store.
        if (HasFatalFailure()) return;
        // Loaded once per process and kept. It replaces the test program as resource instance; the
        // base TearDown puts back the instance that was there before.
        static HMODULE resources = LoadLibraryA("QXRSRC.DLL");
        ASSERT_NE(resources, nullptr);
        ASSERT_TRUE(SetQXToolsResourceInstance(resources));
        qxtest::UseSettingsFolderInside();
        plat::PrinterSettings printer;
        printer.name = "Gothic Writer";
        // Only the first of these is expected in the menu: the face whose name begins with @ must
        // be left out.
        printer.deviceFaces = {"Printer Gothic", "@Vertical Gothic"};
        plat::SetPrinters({printer});
        // These three are the faces the dialog starts with in its menu list. With Symbol at 0 and
        // the other faces without a key, the tests have all three cases: shown, hidden by setting,
        // hidden by default.
        for (const char* shown : {"Arial", "Courier", "Printer Gothic"})
            ASSERT_NE(WriteFontProfileString(shown, "1"), 0);
        ASSERT_NE(WriteFontProfileString("Symbol", "0"), 0);
    }
    // The Font menu filled, with the cache as the settings have it.
    MenuHandle Fill() {
        // Reads the settings as they stand now, so a test that wants IgnoreFontFile or
        // ShowFontMenuNative changed must write it before calling Fill.
        InitFontFile();
        // The title is a Pascal string, its length byte first. The literal is split because F is a
        // hex digit and would otherwise be read as part of the \x04 escape.
        MenuHandle menu = ML_NewMenu(kFontMenuId,
                                     reinterpret_cast<const unsigned char*>("\x04"
                                                                            "Font"),
                                     store_, list_);
        menus_.push_back(menu);
        InsertResMenu(menu, kFontResType, 3);
        return menu;
    }
    static std::vector<std::string> Names(MenuHandle menu) {
        std::vector<std::string> out;
        // Items are numbered from 1. GetItem fills a Pascal string, so 256 bytes hold the longest
        // text: one length byte and 255 characters.
        for (int16_t k = 1; k <= CountMItems(menu); ++k) {
            unsigned char text[256];
            GetItem(menu, k, text);
            out.emplace_back(reinterpret_cast<char*>(text + 1), text[0]);
        }
        return out;
    }
    // A name that is not in the menu gives 0, the same as an item with no flags, so checking that
    // a bit is clear means something only when the name is known to be there.
    static uint16_t Flags(MenuHandle menu, const std::string& name) {
        const std::vector<std::string> names = Names(menu);
        const auto at = std::find(names.begin(), names.end(), name);
        if (at == names.end()) return 0;
        return menus::EntryOf(menu, int16_t(at - names.begin() + 1)).flags;
    }
    // The empty default makes a missing key read as "", which tells "never written" apart from a
    // stored "0".
    static std::string Setting(const char* key) {
        char value[16];
        GetFontProfileString(key, "", value, sizeof value);
        return value;
    }
    static int Count(HWND dialog, int list) {
        return int(SendDlgItemMessageA(dialog, list, LB_GETCOUNT, 0, 0));
    }
    // A press on the button as the user makes it; the buttons that close
    // the dialog are left for its own loop.
    void Press(HWND dialog, int item) {
        HWND button = GetDlgItem(dialog, item);
        RECT r;
        GetClientRect(button, &r);
        ClickAt(button, POINT{r.right / 2, r.bottom / 2});
        // Button 6 is Apply Font, which ends the dialog just as OK and Cancel do. After the other
        // buttons the messages are run at once, so the next line sees their effect.
        if (item != IDOK && item != IDCANCEL && item != 6) PumpUntilIdle();
    }
    // The entry of the list chosen alone, as a click on it does.
    void Choose(HWND dialog, int list, int index) {
        HWND box = GetDlgItem(dialog, list);
        RECT r;
        // The rectangle is in the list box's own coordinates as it is scrolled now, so the entry
        // has to be in view for the click to land on it.
        SendMessageA(box, LB_GETITEMRECT, WPARAM(index), reinterpret_cast<LPARAM>(&r));
        ClickAt(box, POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2});
        PumpUntilIdle();
    }

    bool OnFrameMessage(HWND, UINT m, WPARAM wp, LPARAM lp, LRESULT& result) override {
        switch (m) {
            case WM_COMMAND:
                commands.push_back(UINT(wp));
                return true;
            case WM_MEASUREITEM:
                result = MenuHandleMeasureItem(reinterpret_cast<MEASUREITEMSTRUCT*>(lp));
                return true;
            case WM_DRAWITEM:
                result = MenuHandleDrawItem(reinterpret_cast<DRAWITEMSTRUCT*>(lp));
                return true;
            default:
                return false;
        }
    }
    std::vector<UINT> commands;
};

TEST_F(FontMenu, EveryFaceComesOnceSortedAndHiddenUnlessItsSettingIsOne) {
    MenuHandle menu = Fill();
    std::vector<std::string> expected = qxtest::ScreenFaces();
    expected.push_back("Printer Gothic");
    // Sorted with the Windows comparison, which ignores case and follows the locale; a plain byte
    // order could differ from the menu's. The sort also brings equal names together, which
    // std::unique needs as it drops only neighbours.
    std::sort(expected.begin(), expected.end(), [](const std::string& a, const std::string& b) {
        return lstrcmpiA(a.c_str(), b.c_str()) < 0;
    });
    expected.erase(std::unique(expected.begin(), expected.end()), expected.end());
    EXPECT_EQ(Names(menu), expected);
    const uint16_t menuFlags = menus::Record(menu)->flags;
    EXPECT_EQ(menuFlags & (kMenuFlagFonts | kMenuFlagPreviews), kMenuFlagFonts | kMenuFlagPreviews);
    EXPECT_EQ(Flags(menu, "Arial"), kMenuItemFont);  // shown, with its preview
    // Symbol may or may not have a preview, so that bit is masked out and only the hidden state is
    // tested.
    EXPECT_EQ(Flags(menu, "Symbol") & ~kMenuItemNoPreview, kMenuItemFont | kMenuItemHidden);
    EXPECT_EQ(Flags(menu, "Times New Roman"), kMenuItemFont | kMenuItemHidden);  // no key
    EXPECT_EQ(Flags(menu, "Printer Gothic") & kMenuItemHidden, 0);
}

TEST_F(FontMenu, WithTheFileSwitchedOffEveryItemIsTextAndTheSwitchIsOff) {
    ASSERT_NE(WriteFontProfileString("IgnoreFontFile", "1"), 0);
    MenuHandle menu = Fill();
    EXPECT_EQ(menus::Record(menu)->flags & kMenuFlagPreviews, 0);
    for (int16_t k = 1; k <= CountMItems(menu); ++k)
        EXPECT_TRUE(menus::EntryOf(menu, k).flags & kMenuItemNoPreview) << k;
    Expect("Configure Font Menu", [&](HWND dialog) {
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, kTypeface)));
        EXPECT_EQ(IsDlgButtonChecked(dialog, kTypeface), BST_UNCHECKED);
        // The plain list shows under id 8.
        EXPECT_EQ(GetWindowLongA(GetDlgItem(dialog, kInMenu), GWL_STYLE) & LBS_OWNERDRAWVARIABLE,
                  0);
        EXPECT_TRUE(IsWindowVisible(GetDlgItem(dialog, kInMenu)));
        Press(dialog, IDCANCEL);
    });
    EXPECT_EQ(DoFontMenuDialog(menu), IDCANCEL);
}

TEST_F(FontMenu, MoveAllTwiceAddsNothingTheSecondTimeAndOkKeepsTheChoice) {
    MenuHandle menu = Fill();
    // Taken before the dialog runs, since every later count is compared with the full number of
    // faces, hidden ones included.
    const int faces = CountMItems(menu);
    Expect("Configure Font Menu", [&](HWND dialog) {
        EXPECT_EQ(Count(dialog, kAvailable), faces);
        EXPECT_EQ(Count(dialog, kInMenu), 3);  // Arial, Courier, Printer Gothic
        EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog, 4)));
        Press(dialog, 4);
        EXPECT_EQ(Count(dialog, kInMenu), faces);
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, 4)));
        // A disabled button takes no clicks, so the command is sent straight to the dialog. This
        // shows that the handler itself adds no duplicates, whatever the button's state.
        SendMessageA(dialog, WM_COMMAND, 4, 0);
        EXPECT_EQ(Count(dialog, kInMenu), faces);
        Press(dialog, IDOK);
    });
    EXPECT_EQ(DoFontMenuDialog(menu), IDOK);
    EXPECT_EQ(Setting("Times New Roman"), "1");
    EXPECT_EQ(Setting("ShowFontMenuNative"), "1");
    for (int16_t k = 1; k <= CountMItems(menu); ++k)
        EXPECT_FALSE(menus::EntryOf(menu, k).flags & kMenuItemHidden) << k;
    // Hung again as a submenu, with a new Windows menu of every face and the
    // configure item.
    EXPECT_TRUE(menus::Record(menu)->flags & kMenuFlagSubmenu);
    EXPECT_EQ(GetMenuItemCount(ML_GetWinMenuHandle(menu)), faces + 2);
}

TEST_F(FontMenu, CancelLeavesTheMenuAndTheSettingsAsTheyWere) {
    MenuHandle menu = Fill();
    std::vector<uint16_t> before;
    for (int16_t k = 1; k <= CountMItems(menu); ++k)
        before.push_back(menus::EntryOf(menu, k).flags);
    // OK gives the menu a new Windows menu, so an unchanged handle shows that Cancel rebuilt
    // nothing.
    const HMENU win = ML_GetWinMenuHandle(menu);
    Expect("Configure Font Menu", [&](HWND dialog) {
        // Clears the list, moves one face back and flips the switch, so that Cancel has a change
        // of each kind to throw away.
        Press(dialog, 3);  // Clear All
        EXPECT_EQ(Count(dialog, kInMenu), 0);
        Choose(dialog, kAvailable, 0);
        Press(dialog, 5);
        EXPECT_EQ(Count(dialog, kInMenu), 1);
        Press(dialog, kTypeface);
        Press(dialog, IDCANCEL);
    });
    EXPECT_EQ(DoFontMenuDialog(menu), IDCANCEL);
    for (int16_t k = 1; k <= CountMItems(menu); ++k)
        EXPECT_EQ(menus::EntryOf(menu, k).flags, before[size_t(k - 1)]) << k;
    EXPECT_EQ(ML_GetWinMenuHandle(menu), win);
    EXPECT_EQ(Setting("Arial"), "1");
    EXPECT_EQ(Setting("Symbol"), "0");
    // Still without a key, although the switch was pressed before Cancel.
    EXPECT_EQ(Setting("ShowFontMenuNative"), "");
    EXPECT_TRUE(commands.empty());
}

TEST_F(FontMenu, ApplyFontSendsTheFacesCommandAndSavesTheMenu) {
    MenuHandle menu = Fill();
    const std::vector<std::string> names = Names(menu);
    // The zero-based place among all faces, hidden ones too. The dialog's list of available faces
    // has the same order, so it serves as an index there as well.
    const int courier = int(std::find(names.begin(), names.end(), "Courier") - names.begin());
    Expect("Configure Font Menu", [&](HWND dialog) {
        // Chosen in the menu's list: its place in the list of all faces counts.
        Choose(dialog, kInMenu, 1);
        EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog, 6)));
        char text[32];
        // Button 5 changes its caption and action with the list that holds the selection: it
        // clears a face chosen in the menu's list and moves one chosen among the available faces.
        GetDlgItemTextA(dialog, 5, text, sizeof text);
        EXPECT_STREQ(text, "&Clear");
        Press(dialog, 5);  // Courier leaves the menu
        Choose(dialog, kAvailable, courier);
        GetDlgItemTextA(dialog, 5, text, sizeof text);
        EXPECT_STREQ(text, "\xBB &Move \xBB");
        Press(dialog, 6);
    });
    EXPECT_EQ(DoFontMenuDialog(menu), IDOK);
    // Lets messages still waiting reach the frame before the commands are counted.
    PumpUntilIdle();
    ASSERT_EQ(commands.size(), 1u);
    // The menu id fills the top four bits and the one-based item number the low ones. 11 << 12 is
    // 0xB000, which already contains 0x8000; with Courier at index 1 the command would be 0xB002.
    EXPECT_EQ(commands[0], UINT(kFontMenuId << 12 | 0x8000 | (courier + 1)));
    EXPECT_EQ(Setting("Courier"), "0");
    // The command went out even though the face had just been taken out of the menu.
    EXPECT_TRUE(Flags(menu, "Courier") & kMenuItemHidden);
}

TEST_F(FontMenu, TheTypefaceSwitchShowsTheOtherListAndIsKept) {
    ASSERT_NE(WriteFontProfileString("ShowFontMenuNative", "0"), 0);
    MenuHandle menu = Fill();
    EXPECT_EQ(menus::Record(menu)->flags & kMenuFlagPreviews, 0);
    Expect("Configure Font Menu", [&](HWND dialog) {
        EXPECT_EQ(IsDlgButtonChecked(dialog, kTypeface), BST_UNCHECKED);
        Choose(dialog, kInMenu, 0);
        Press(dialog, kTypeface);
        // Fetched after the press, because id 8 now names the other list; a handle taken earlier
        // would be the plain one.
        HWND shown = GetDlgItem(dialog, kInMenu);
        EXPECT_TRUE(GetWindowLongA(shown, GWL_STYLE) & LBS_OWNERDRAWVARIABLE);
        EXPECT_TRUE(IsWindowVisible(shown));
        EXPECT_FALSE(IsWindowVisible(GetDlgItem(dialog, 10)));
        EXPECT_EQ(SendMessageA(shown, LB_GETSEL, 0, 0), 1);  // the selection kept
        qxtest::ExpectImage(*plat::CaptureWindow(dialog),
                            "toolbox/ui/tests/golden/font_menu_dialog.png");
        Press(dialog, IDOK);
    });
    EXPECT_EQ(DoFontMenuDialog(menu), IDOK);
    EXPECT_EQ(Setting("ShowFontMenuNative"), "1");
    EXPECT_TRUE(menus::Record(menu)->flags & kMenuFlagPreviews);
}

TEST_F(FontMenu, HowTheFontMenuLooksWithItsPreviews) {
    MenuHandle menu = Fill();
    ASSERT_EQ(M_InsertMenu(menu, 0, 0), noErr);
    ML_DrawMenuBar(frame_);
    // Runs the pending messages so that the bar is laid out before its first item is measured.
    PumpUntilIdle();
    RECT r{};
    ASSERT_TRUE(GetMenuItemRect(frame_, GetMenu(frame_), 0, &r));
    plat::Click(POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2});
    Expect("Frame", [&](HWND) {
        // #32768 is the window class Windows gives its pop-up menus.
        qxtest::ExpectImage(*plat::CaptureWindow(FindWindowA("#32768", nullptr)),
                            "toolbox/ui/tests/golden/font_menu_previews.png");
        // The first Escape closes the pop-up, the second leaves the menu bar, which ends the
        // tracking.
        qxtest::Desktop::Press(VK_ESCAPE);
        qxtest::Desktop::Press(VK_ESCAPE);
    });
    PumpUntilIdle();
}

}  // namespace
