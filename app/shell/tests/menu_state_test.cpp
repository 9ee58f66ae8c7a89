// The menu state over the loaded menus and a frame's bar: the situation's
// class, the menus it leaves enabled, the bar's mode menus and the
// accelerator table, the check a script's command makes, the frame's
// Window menu, and the helpers by menu number.
#include "app/shell/menu_state.h"

#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "app/commands/menu_commands.h"
#include "app/docwindow/doc_window.h"
#include "app/docwindow/script_menu.h"
#include "app/files/documents.h"
#include "app/scripts/script_state.h"
#include "app/shell/application.h"
#include "app/shell/menu_bar.h"
#include "app/support/menu_calls.h"
#include "app/support/popup_menu_calls.h"
#include "app/support/toolbox_context.h"
#include "app_fixture.h"
#include "reference_script.h"
#include "win/menus.h"
#include "win/windows.h"

namespace {

// The list leaves out 8, 16 and 17. Its order fixes the order of EnabledDocumentMenus and of the
// digits the random test hands to the comparison, one digit per entry, so a reordering here
// changes both.
constexpr int16_t kDocumentMenus[] = {4,  5,  6,  7,  9,  10, 11, 12, 13, 14,
                                      15, 18, 19, 20, 21, 22, 23, 24, 25, 26};

// Each test gets a frame with a loaded menu bar and a document record with a window. Both windows
// use the system's STATIC class, so no window class has to be registered. The shell, script and
// active field states are reached through global accessors and outlive the fixture, which is why
// tests put them back.
class MenuStateTest : public apptest::AppTest {
  protected:
    void SetUp() override {
        AppTest::SetUp();
        // The frame starts with an empty bar from CreateMenu, and it has to exist before
        // InitShellMenus, which is given the window.
        FrameWindow = CreateWindowExA(0, "STATIC", "Frame", WS_OVERLAPPEDWINDOW, 0, 0, 400, 300,
                                      nullptr, CreateMenu(), nullptr, nullptr);
        ASSERT_NE(FrameWindow, nullptr);
        // A failed ASSERT here ends SetUp and skips the test body, but gtest still runs TearDown.
        ASSERT_EQ(InitShellMenus(nullptr, FrameWindow), noErr);
        LoadMenuBar();
        // Made-up handles, different from each other so that a test can tell which table is
        // current. The tests only compare them.
        Shell().browseAccelerators = reinterpret_cast<HACCEL>(1);
        Shell().layoutAccelerators = reinterpret_cast<HACCEL>(2);
        doc_.window = CreateWindowExA(0, "STATIC", "Doc", WS_OVERLAPPED, 0, 0, 100, 100, nullptr,
                                      nullptr, nullptr, nullptr);
        ASSERT_NE(doc_.window, nullptr);
    }
    void TearDown() override {
        // Windows destroys a window's menu together with the window, so the bar goes first, while
        // the frame still holds it.
        DisposeMenuBar();
        DestroyWindow(doc_.window);
        DestroyWindow(FrameWindow);
        // The shell state would otherwise carry the made-up tables, and a modeless dialog handle
        // whose window is now gone, into the next test.
        Shell().browseAccelerators = Shell().layoutAccelerators = nullptr;
        Shell().currentAccelerators = nullptr;
        Shell().modelessDialog = nullptr;
        AppTest::TearDown();
    }
    // The document menus enabled as a whole.
    static std::vector<int16_t> EnabledDocumentMenus() {
        std::vector<int16_t> enabled;
        for (int16_t number : kDocumentMenus)
            if (IsMenuEnabled(number)) enabled.push_back(number);
        return enabled;
    }
    // The titles of the frame's bar, access keys and all.
    static std::vector<std::string> BarTitles() {
        std::vector<std::string> titles;
        // The bar is read from the window itself at each call, so the titles are those the frame
        // really has after an update.
        HMENU bar = GetMenu(FrameWindow);
        for (int i = 0; i < GetMenuItemCount(bar); ++i) {
            char text[64] = {};
            // Looked up by position, because a bar entry that opens a menu has no command number
            // to search by. The buffer is cleared first, so a failed call gives an empty title.
            GetMenuStringA(bar, UINT(i), text, sizeof text, MF_BYPOSITION);
            titles.emplace_back(text);
        }
        return titles;
    }

    // Zeroed, and new for each test, since gtest builds a fixture object per test. Privileges,
    // mode and found count stay 0 until a test sets them.
    DocumentRecord doc_{};
};

// What the classes that forbid the document menus leave: the Access
// Privileges submenu (the File menu's rule decides it).
const std::vector<int16_t> kNoDocumentMenus = {22};

TEST_F(MenuStateTest, TheSituationDecidesTheClassAndTheDocumentMenus) {
    struct Case {
        const char* what;
        bool window;
        bool modeless;
        uint8_t running, paused;
        uint16_t privileges;
        int16_t menu;
        uint8_t stateClass;
        // The document menus left enabled; none where the rules of the
        // window's menus decide them (their own tests check those).
        std::optional<std::vector<int16_t>> enabled;
    };
    // The privilege values share the low eleven bits, 0x07FF. Editing Only adds 0x0800, giving
    // 0x0FFF, and None adds 0x1000, giving 0x17FF. The modeless row also has a window, so it shows
    // that the dialog outranks the document.
    const std::vector<Case> cases = {
        {"a document window", true, false, 0, 0, 0x07FF, 0, kMenuClassDocument, std::nullopt},
        {"no window", false, false, 0, 0, 0x07FF, 0, kMenuClassNoWindows, kNoDocumentMenus},
        {"a modeless dialog", true, true, 0, 0, 0x07FF, 0, kMenuClassModeless, kNoDocumentMenus},
        {"a script runs", true, false, 1, 0, 0x07FF, 0, kMenuClassScript, kNoDocumentMenus},
        {"a script is paused", true, false, 0, 1, 0x07FF, 0, kMenuClassPaused, std::nullopt},
        // "None" keeps the Script menu and the navigation keys.
        {"menu commands None", true, false, 0, 0, 0x17FF, 0, kMenuClassNoCommands,
         std::vector<int16_t>{7, 9, 22}},
        {"menu commands Editing Only", true, false, 0, 0, 0x0FFF, 0, kMenuClassEditingOnly,
         std::nullopt},
        // One menu's update: scripts and privileges are full updates' classes.
        {"the Mode menu while a script runs", true, false, 1, 0, 0x17FF, 4, kMenuClassDocument,
         std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AdjustMenus(&doc_, 0);  // from a known state: everything usable
        doc_.privileges = c.privileges;
        CurrentScript().running = c.running;
        CurrentScript().paused = c.paused;
        // Any live window handle can stand for the dialog, so the document's own is used.
        Shell().modelessDialog = c.modeless ? doc_.window : nullptr;
        AdjustMenus(c.window ? &doc_ : nullptr, c.menu);
        EXPECT_EQ(MenuStateNow().stateClass, c.stateClass);
        if (c.menu == 0) {
            if (c.enabled) {
                EXPECT_EQ(EnabledDocumentMenus(), *c.enabled);
            }
        } else {
            EXPECT_TRUE(IsMenuEnabled(c.menu));
        }
        // Put back before the next row, whose first update must not see this row's script, dialog
        // or privileges.
        CurrentScript() = ScriptState{};
        Shell().modelessDialog = nullptr;
        doc_.privileges = 0x07FF;
    }
}

// Layout replaces the one Select menu with Show and Arrange, so the bar grows from six titles to
// seven and must shrink again afterwards.
TEST_F(MenuStateTest, LayoutModeSwapsTheModeMenusAndTheAcceleratorsAndBack) {
    const std::vector<std::string> browse = {"&File",   "&Edit",   "&Mode",
                                             "&Select", "Forma&t", "S&cript"};
    const std::vector<std::string> layout = {"&File",    "&Edit",   "&Mode",  "&Show",
                                             "&Arrange", "Forma&t", "S&cript"};
    AdjustMenus(&doc_, 0);
    EXPECT_EQ(BarTitles(), browse);
    EXPECT_EQ(Shell().currentAccelerators, Shell().browseAccelerators);
    doc_.windowMode = kModeLayout;
    AdjustMenus(&doc_, 0);
    EXPECT_EQ(BarTitles(), layout);
    EXPECT_EQ(MenuStateNow().barMode, kModeLayout);
    EXPECT_EQ(Shell().currentAccelerators, Shell().layoutAccelerators);
    // The full update above has already brought the bar to layout, so there is nothing left to
    // swap and the call reports false.
    EXPECT_FALSE(SyncModeMenus(&doc_));  // already in step
    // Leaving layout for Find instead of Browse shows that Find shares the browse menus and
    // accelerators.
    doc_.windowMode = kModeFind;
    AdjustMenus(&doc_, 0);
    EXPECT_EQ(BarTitles(), browse);
    EXPECT_EQ(Shell().currentAccelerators, Shell().browseAccelerators);
}

TEST_F(MenuStateTest, AFullUpdateShowsTheWindowsOwnScriptMenu) {
    const std::vector<std::string> browse = {"&File",   "&Edit",   "&Mode",
                                             "&Select", "Forma&t", "S&cript"};
    DocumentRecord other{};
    // Two records share one window, so the script menus can differ only by record.
    other.window = doc_.window;
    LoadScriptMenu(&doc_);
    LoadScriptMenu(&other);
    ASSERT_NE(doc_.scriptMenu, nullptr);
    ASSERT_NE(doc_.scriptMenu, other.scriptMenu);
    // Taken before any full update, while the bar still shows its own Script menu. The later
    // checks compare against this handle.
    MenuHandle own = BarScriptMenu();
    ASSERT_EQ(MenuHandles(kScriptMenu), own);
    // A single menu's update leaves the bar's Script menu in place.
    AdjustMenus(&doc_, 7);
    EXPECT_EQ(MenuHandles(kScriptMenu), own);
    AdjustMenus(&doc_, 0);
    EXPECT_EQ(MenuHandles(kScriptMenu), doc_.scriptMenu);
    EXPECT_TRUE(IsMenuEnabled(kScriptMenu));
    EXPECT_EQ(BarTitles(), browse);
    // A running script greys the file's menu once it is in place.
    CurrentScript().running = 1;
    AdjustMenus(&other, 0);
    CurrentScript().running = 0;
    EXPECT_EQ(MenuHandles(kScriptMenu), other.scriptMenu);
    EXPECT_FALSE(IsMenuEnabled(kScriptMenu));
    EXPECT_EQ(BarTitles(), browse);
    // The file that goes takes its menu along; the bar's own comes back.
    DisposeScriptMenu(&other);
    EXPECT_EQ(other.scriptMenu, nullptr);
    EXPECT_EQ(MenuHandles(kScriptMenu), own);
    EXPECT_EQ(BarTitles(), browse);
    // This file's menu is not in the bar at this point, so disposing of it must leave the bar's
    // own menu where it is.
    DisposeScriptMenu(&doc_);
    EXPECT_EQ(MenuHandles(kScriptMenu), own);
}

TEST_F(MenuStateTest, AFieldThatRestrictsTheMenusKeepsThemWhileItIsEdited) {
    struct Case {
        const char* what;
        uint16_t flags;
        uint8_t more;
        bool kept;
    };
    // Both 0x0800 in the flags and 0x08 in the extra byte are needed. Either one alone lets the
    // running script grey the menus.
    const Case cases[] = {
        {"the flag and its byte", 0x0800, 0x08, true},
        {"the flag alone", 0x0800, 0x00, false},
        {"the byte alone", 0x0000, 0x08, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Run before the field is set up, so that the menus start from an ordinary update with no
        // script running.
        AdjustMenus(&doc_, 0);
        ActiveFieldState& field = ActiveField();
        field.document = &doc_;
        field.fieldActive = 1;
        field.fieldFlags = c.flags;
        field.moreFieldFlags = c.more;
        CurrentScript().running = 1;  // class 7 greys the document menus
        AdjustMenus(&doc_, 0);
        CurrentScript().running = 0;
        for (int number : {4, 5, 6, 7}) EXPECT_EQ(IsMenuEnabled(int16_t(number)), c.kept) << number;
        // The submenus go whatever the field.
        for (int number : {9, 10, 18, 21}) EXPECT_FALSE(IsMenuEnabled(int16_t(number))) << number;
        // The active field is global. Left set, it would affect the first update of the next row.
        ResetActiveFieldForTest();
    }
}

// A file the program opened hidden (a script's related file) has a hidden
// window: the menus allow its commands. Only a record without any window
// counts as no window.
TEST_F(MenuStateTest, AHiddenWindowIsAWindowForTheCommandCheck) {
    constexpr int16_t kDeleteAll = 9;
    doc_.privileges = 0x07FF;
    doc_.foundCount = 3;  // Delete All needs records to delete
    ShowWindow(doc_.window, SW_HIDE);
    EXPECT_TRUE(IsMenuCommandEnabled(&doc_, 4, kDeleteAll));
    EXPECT_EQ(MenuStateNow().stateClass, kMenuClassDocument);
    DocumentRecord headless{};
    headless.privileges = 0x07FF;
    // This record has no found records either, so the refusal alone would not tell why. The class
    // checked next shows that the missing window counted.
    EXPECT_FALSE(IsMenuCommandEnabled(&headless, 4, kDeleteAll));
    EXPECT_EQ(MenuStateNow().stateClass, kMenuClassNoWindows);
}

// A full update with a script running gives the script class, but the check for a script's own
// command must look past the script. The privileges still apply: with 0x07FF the class is the
// document's, with 0x17FF it is the one without commands.
TEST_F(MenuStateTest, AScriptsCommandCheckKeepsThePasswordsMenuRestriction) {
    constexpr int16_t kDeleteAll = 9;
    struct Case {
        const char* what;
        uint16_t privileges;
        uint8_t running, paused;
        bool enabled;
    };
    doc_.foundCount = 3;  // Delete All needs records to delete
    const Case cases[] = {
        {"full access, script running", 0x07FF, 1, 0, true},
        {"full access, script paused", 0x07FF, 0, 1, true},
        {"None, script running", 0x17FF, 1, 0, false},
        {"None, script paused", 0x17FF, 0, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        doc_.privileges = c.privileges;
        CurrentScript().running = c.running;
        CurrentScript().paused = c.paused;
        EXPECT_EQ(IsMenuCommandEnabled(&doc_, 4, kDeleteAll), c.enabled);
        // The check counts a paused script as running and gives it back.
        EXPECT_EQ(MenuStateNow().stateClass, c.enabled ? kMenuClassDocument : kMenuClassNoCommands);
        EXPECT_EQ(CurrentScript().paused, c.paused);
    }
    // Menus outside 2 to 29 are never enabled commands.
    doc_.privileges = 0x07FF;
    // 1 and 30 are the nearest numbers on either side of the range.
    EXPECT_FALSE(IsMenuCommandEnabled(&doc_, 1, 1));
    EXPECT_FALSE(IsMenuCommandEnabled(&doc_, 30, 1));
}

// Item states travel in a 32-bit mask where bit n stands for item n, so 1u << 3 is item 3. Item 40
// has no bit and takes the state of the whole menu.
TEST_F(MenuStateTest, ItemsFromThirtyTwoFollowTheMenuAndHelpersSkipMissingMenus) {
    EnableMenu(kFileMenu, true);
    EXPECT_TRUE(IsMenuItemEnabled(kFileMenu, 40));
    EnableMenuItem(kFileMenu, 3, false);
    EXPECT_FALSE(IsMenuItemEnabled(kFileMenu, 3));
    EnableMenuItems(kFileMenu, 1u << 3, true);
    EXPECT_TRUE(IsMenuItemEnabled(kFileMenu, 3));
    EnableMenu(kFileMenu, false);
    EXPECT_FALSE(IsMenuItemEnabled(kFileMenu, 40));
    // Item 1 was never switched off by itself, yet it counts as disabled once its menu is.
    EXPECT_FALSE(IsMenuItemEnabled(kFileMenu, 1));
    EXPECT_FALSE(IsMenuItemEnabled(30, 1));
    EXPECT_FALSE(IsMenuEnabled(1));
    // Checking item 2 must also leave items 1, 3 and 4 unchecked.
    CheckOnlyItem(kModeMenu, 2);
    for (int16_t item = 1; item <= 4; ++item)
        EXPECT_EQ(ItemChecked(MenuHandles(kModeMenu), item), item == 2) << item;
}

TEST_F(MenuStateTest, ANestedUpdateDoesNothing) {
    // An update that finds one running returns at once: the class stays.
    AdjustMenus(&doc_, 0);
    ASSERT_EQ(MenuStateNow().stateClass, kMenuClassDocument);
    // The state is handed out read-only, so the cast sets the flag by hand to imitate an update in
    // progress.
    const_cast<MenuStateRecord&>(MenuStateNow()).updating = true;
    AdjustMenus(nullptr, 0);
    EXPECT_EQ(MenuStateNow().stateClass, kMenuClassDocument);
    EXPECT_TRUE(IsMenuEnabled(4));
    const_cast<MenuStateRecord&>(MenuStateNow()).updating = false;
    // The same call as before, now with the flag clear, greys menu 4. This proves that the flag
    // alone held the first one back.
    AdjustMenus(nullptr, 0);
    EXPECT_FALSE(IsMenuEnabled(4));
}

TEST_F(MenuStateTest, RandomSituationsAgreeWithTheModel) {
    constexpr size_t kSituations = 5000;
    static constexpr uint16_t kPrivileges[] = {0x07FF, 0x0FFF, 0x17FF};
    // A fixed seed and plain remainders give the same situations on each run. The standard
    // library's distributions may differ between implementations.
    std::mt19937 random(89);
    auto chance = [&](unsigned percent) { return random() % 100 < percent; };
    std::ostringstream input;
    std::vector<std::vector<std::string>> ours;
    for (size_t n = 0; n < kSituations; ++n) {
        const bool window = chance(80), modeless = chance(10);
        const uint8_t running = chance(20), paused = chance(20);
        const uint16_t privileges = kPrivileges[random() % 3];
        const auto mode = uint8_t(random() % 4);
        // Six in ten are full updates, 0. The rest draw one menu from 2 to 29, as 2 plus a
        // remainder of 0 to 27.
        const auto menu = int16_t(chance(60) ? 0 : 2 + random() % 28);
        // The byte values are cast to int because a stream would write them as characters.
        input << window << ' ' << modeless << ' ' << int(running) << ' ' << int(paused) << ' '
              << privileges << ' ' << int(mode) << ' ' << menu << '\n';
        doc_.privileges = privileges;
        doc_.windowMode = mode;
        CurrentScript().running = running;
        CurrentScript().paused = paused;
        Shell().modelessDialog = modeless ? doc_.window : nullptr;
        // Nothing is reset between situations, so a single menu's update builds on what the
        // earlier ones left. The model has to follow the whole sequence in order.
        AdjustMenus(window ? &doc_ : nullptr, menu);
        std::string bits, bar;
        const uint8_t c = MenuStateNow().stateClass;
        // Only these classes settle the document menus by themselves. For the others a dash stands
        // in, since further rules of the document decide.
        if (c == kMenuClassNoWindows || c == kMenuClassOtherWindow || c == kMenuClassModeless ||
            c == kMenuClassScript)
            for (int16_t number : kDocumentMenus) bits += IsMenuEnabled(number) ? '1' : '0';
        else
            bits = "-";
        for (const std::string& title : BarTitles()) bar += (bar.empty() ? "" : "|") + title;
        // The order is class, menu digits, bar titles and accelerator table, and the model's
        // fields must match it one for one.
        ours.push_back({std::to_string(MenuStateNow().stateClass), bits, bar,
                        Shell().currentAccelerators == Shell().layoutAccelerators ? "L" : "B"});
    }
    CurrentScript() = ScriptState{};
    Shell().modelessDialog = nullptr;
    const auto model =
        ReferenceLines(QX_TEST_SCRIPTS "/menu_state_model.py", input.str(), kSituations);
    for (size_t n = 0; n < model.size(); ++n)
        if (model[n] != ours[n]) {
            ADD_FAILURE() << "situation " << n + 1 << ": ours " << ::testing::PrintToString(ours[n])
                          << ", the model's " << ::testing::PrintToString(model[n]);
            // Only the first difference is reported, because the state carries over and later ones
            // may merely follow from it.
            break;
        }
}

TEST_F(MenuStateTest, PopUpClassesAndTheStateOutsideTracking) {
    struct Case {
        int16_t id, popupClass;
    };
    // The classes do not follow number ranges: 16 gives 2 while its neighbour 17 gives 1.
    for (const Case& c : {Case{7, 0}, Case{100, 0}, Case{254, 0}, Case{17, 1}, Case{18, 1},
                          Case{66, 1}, Case{69, 1}, Case{16, 2}, Case{11, 2}, Case{127, 2}})
        EXPECT_EQ(MenuPopupClass(c.id), c.popupClass) << c.id;
    EXPECT_FALSE(InPopUpMenu());
}

}  // namespace
