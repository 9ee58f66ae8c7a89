// Tab panels on the dialog manager: the panels' items replace each other
// above the dialog's own, and a panel that refuses to be left keeps its tab.
#include "app/support/tab_panels.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <utility>
#include <vector>

#include "app/support/item_drawing.h"
#include "app/support/memory_calls.h"
#include "app/support/resource_access.h"
#include "app/support/toolbox_context.h"
#include "app_fixture.h"
#include "dialog_user.h"
#include "reference_script.h"
#include "support/dialog_records.h"
#include "win/commctrl.h"
#include "win/modules.h"
#include "win/windows.h"

namespace {

using TabPanelsTest = apptest::AppTest;

// The dialog's own items are 1 to 9, so a panel's items are numbered from 10 on.
constexpr int16_t kEntryOptions = 5000, kTabItem = 4, kOwnItems = 9;

// What a panel procedure shares with its test: the calls it got, in order, and the answer it
// gives. A nonzero answer refuses to leave the tab, so a test must set it back to 0 before it
// expects a switch.
struct Calls {
    std::vector<std::pair<int16_t, int16_t>> seen;  // (message, item)
    int16_t answer = 0;
};

// The reference is the address of the test's Calls, which must therefore live as long as the
// panels can call. The item arrives before the message but is stored behind it.
int16_t Record(DialogPtr, int16_t item, int16_t message, void* reference) {
    auto* calls = static_cast<Calls*>(reference);
    calls->seen.push_back({message, item});
    return calls->answer;
}

TEST_F(TabPanelsTest, PanelsReplaceEachOtherAndARefusalKeepsTheTab) {
    DialogPtr d = OpenDialog(kEntryOptions, 0);
    ASSERT_NE(d, nullptr);
    TabPanelsHandle panels = nullptr;
    // The last argument is the tab to start with, counted from zero: 1 is Validation.
    ASSERT_TRUE(CreateTabPanels(kTabItem, &panels, kEntryOptions, 1));
    ASSERT_EQ(panels->tabs.size(), 2u);
    EXPECT_EQ(panels->tabs[0].name, "Auto-Enter");
    EXPECT_EQ(panels->tabs[1].name, "Validation");
    Calls calls;
    SetTabPanelProc(kTabItem, panels, 0, &calls, Record);
    EXPECT_EQ(apptest::View(d).items.size(),
              size_t(kOwnItems));  // tab 1 is current: nothing built yet
    // Setting the procedure of the current tab is what builds its panel here; for the other tab it
    // is merely stored. The count goes from 9 to 32.
    SetTabPanelProc(kTabItem, panels, 1, &calls, Record);
    EXPECT_EQ(GetCurrentTab(kTabItem), 1);
    EXPECT_EQ(apptest::View(d).items.size(), 32u);  // the Validation panel: items 10 to 32
    EXPECT_EQ(apptest::View(d).Item(32)->type, shell::ItemType::kEdit);
    using Seen = std::vector<std::pair<int16_t, int16_t>>;
    EXPECT_EQ(calls.seen, (Seen{{kPanelBuilt, 0}}));

    // The answer belongs to the panel being left. A refusal must leave both the tab and the items
    // as they were, or the tab shown would not fit the panel below it.
    calls.answer = 1;  // the panel keeps its tab
    EXPECT_FALSE(SelectTabPanel(kTabItem, panels, 0, &calls));
    EXPECT_EQ(GetCurrentTab(kTabItem), 1);
    EXPECT_EQ(apptest::View(d).items.size(), 32u);
    calls.answer = 0;
    calls.seen.clear();
    EXPECT_TRUE(SelectTabPanel(kTabItem, panels, 0, &calls));
    EXPECT_EQ(apptest::View(d).items.size(), 27u);  // the Auto-Enter panel: items 10 to 27
    // The panel being left is asked first, and the new one is reported built after it agrees.
    EXPECT_EQ(calls.seen, (Seen{{kPanelItem, 1}, {kPanelBuilt, 0}}));
    calls.seen.clear();
    // Choosing the current tab again leaves no panel, so nobody is asked.
    EXPECT_TRUE(SelectTabPanel(kTabItem, panels, 0, &calls));  // the current one: rebuilt
    EXPECT_EQ(calls.seen, (Seen{{kPanelBuilt, 0}}));
    // The address is passed so that the caller's variable is cleared with the panels.
    ReleaseTabPanels(&panels);
    EXPECT_EQ(panels, nullptr);
    DisposeDialog(&d);
}

TEST_F(TabPanelsTest, ASwitchLeavesTheDialogsOwnItemsAndBuildsPanelsWithoutProcedures) {
    DialogPtr d = OpenDialog(kEntryOptions, 0);
    TabPanelsHandle panels = nullptr;
    ASSERT_TRUE(CreateTabPanels(kTabItem, &panels, kEntryOptions, 0));
    HWND tabs = GetItemWindow(kTabItem);
    char cls[32] = "";
    GetClassNameA(tabs, cls, sizeof cls);
    EXPECT_STREQ(cls, "SysTabControl32");
    EXPECT_EQ(SendMessageA(tabs, TCM_GETITEMCOUNT, 0, 0), 2);
    std::vector<HWND> own;
    // The windows are kept to be compared after the switches: the same handles show that the
    // dialog's own items were not made anew.
    for (int16_t n = 1; n <= kOwnItems; ++n) own.push_back(GetItemWindow(n));
    // No procedure was ever set: the panel is built all the same.
    EXPECT_TRUE(SelectTabPanel(kTabItem, panels, 1, nullptr));
    EXPECT_NE(GetItemWindow(32), nullptr);
    EXPECT_TRUE(SelectTabPanel(kTabItem, panels, 0, nullptr));
    EXPECT_EQ(GetCurrentTab(kTabItem), 0);
    // Validation reaches item 32 and Auto-Enter stops at 27, so these five numbers have no
    // successor and must vanish. Items 10 to 27 exist in both panels and could not show this.
    for (int16_t n = 28; n <= 32; ++n) EXPECT_EQ(GetItemWindow(n), nullptr) << n;
    // The window is not enough: the item's record must go as well, so that no later panel meets
    // the old one's settings.
    EXPECT_EQ(dialogs::ItemRecord(d, 32, dialogs::kEditRecord, false), nullptr);
    for (int16_t n = 1; n <= kOwnItems; ++n) EXPECT_EQ(GetItemWindow(n), own[size_t(n - 1)]) << n;
    // The panel's edit items are the program's.
    GetClassNameA(GetItemWindow(27), cls, sizeof cls);
    EXPECT_STREQ(cls, "QX3DlogEdit");
    ReleaseTabPanels(&panels);
    DisposeDialog(&d);
}

TEST_F(TabPanelsTest, AnEditItemOutOfRangeKeepsItsTab) {
    DialogPtr d = OpenDialog(kEntryOptions, 0);
    TabPanelsHandle panels = nullptr;
    ASSERT_TRUE(CreateTabPanels(kTabItem, &panels, kEntryOptions, 1));
    Calls calls;
    SetTabPanelProc(kTabItem, panels, 0, &calls, Record);
    SetTabPanelProc(kTabItem, panels, 1, &calls, Record);
    ShowDialog(d);
    // The range's first end, item 30, holds 12 where 1 to 10 is allowed.
    dialogs::DialogItemRecord* r = dialogs::ItemRecord(d, 30, dialogs::kEditRecord, true);
    r->flags |= dialogs::kItemIntegerRange;
    r->minimum = 1, r->maximum = 10;
    // The limits are written into the record first and the item is made again after that, so that
    // the new control works with them.
    ASSERT_TRUE(RecreateEditItem(30));
    // The octal escape takes three digits at most, so the string is a length byte of 2 followed by
    // the characters 1 and 2.
    SetItemText(30, reinterpret_cast<const uint8_t*>("\00212"));
    SetFocus(GetItemWindow(30));
    calls.seen.clear();
    // The alert comes up inside the switch, so the answer to it must be arranged before the call.
    responder.ExpectAlert(kAlertOutOfRange, 1);
    EXPECT_FALSE(SelectTabPanel(kTabItem, panels, 0, &calls));
    EXPECT_EQ(GetCurrentTab(kTabItem), 1);
    // The range check comes before the panel's own procedure: a failing item stops the switch
    // before the procedure is asked.
    EXPECT_TRUE(calls.seen.empty());
    EXPECT_NE(GetItemWindow(32), nullptr);
    ReleaseTabPanels(&panels);
    DisposeDialog(&d);
}

TEST_F(TabPanelsTest, AFaultyResourceMakesNoTabControl) {
    // The test program's own resources.
    const HINSTANCE library = ResourceInstance;
    // The dialog and its panels are both looked up through this global, so it points to the test
    // program while the cases run and is put back at the end for the tests that follow.
    ResourceInstance = GetModuleHandleA(nullptr);
    const struct {
        int16_t id;
        bool made;
    } cases[] = {
        {7001, false},                 // three tabs where two are held
        {7002, false},                 // a template that does not exist
        {7003, false},                 // cut inside its header
        {7004, true},  {7099, false},  // no such resource
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        DialogPtr d = OpenDialog(7000, 0);
        ASSERT_NE(d, nullptr);
        TabPanelsHandle panels = nullptr;
        EXPECT_EQ(CreateTabPanels(3, &panels, c.id, 0), c.made);
        // The class of the item's window tells whether it became a tab control; a refused resource
        // must leave the item as it was.
        char cls[32] = "";
        GetClassNameA(GetItemWindow(3), cls, sizeof cls);
        EXPECT_EQ(std::string(cls) == "SysTabControl32", c.made);
        if (c.made) {
            // With no procedure the call still builds the current tab's panel, whose first item
            // follows the dialog's three and so is number 4.
            SetTabPanelProc(3, panels, 0, nullptr, nullptr);
            EXPECT_EQ(GetItemString(4), "Panel text");
        }
        // This runs after a refused creation too, so releasing has to cope with a handle that was
        // never filled.
        ReleaseTabPanels(&panels);
        DisposeDialog(&d);
    }
    ResourceInstance = library;
}

TEST_F(TabPanelsTest, TheShippedPanelsAsAReaderOfTheTableFindsThem) {
    // Each resource becomes one line for the script: its number, a blank, and its bytes as two hex
    // digits each.
    std::string lines;
    for (const int id : {699, 700, 720, 750, 5000}) {
        Handle h = GetAppResource(0x4C4E4150, int16_t(id));
        ASSERT_NE(h, nullptr) << id;
        lines += std::to_string(id) + " ";
        for (size_t i = 0; i < GetHandleSize(h); ++i) {
            char hex[3];
            // The cast matters: a plain char above 0x7F can be negative and would print as more
            // than two digits.
            std::snprintf(hex, sizeof hex, "%02x", reinterpret_cast<const uint8_t*>(*h)[i]);
            lines += hex;
        }
        lines += "\n";
        ReleaseAppResource(h);
    }
    const ReferenceCheck check = RunReferenceCheck(QX_TEST_SCRIPTS "/panl_reader.py", lines);
    EXPECT_EQ(check.status, 0) << check.output;
}

}  // namespace
