// Tab panels on the dialog manager: the panels' items replace each other
// above the dialog's own, and a panel that refuses to be left keeps its tab.
#include "app/support/tab_panels.h"
#include "dialog_user.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "app_fixture.h"

namespace {

using TabPanelsTest = apptest::AppTest;

constexpr int16_t kEntryOptions = 5000, kTabItem = 4, kOwnItems = 9;

struct Calls {
    std::vector<std::pair<int16_t, int16_t>> seen;  // (message, item)
    int16_t answer = 0;
};

int16_t Record(DialogPtr, int16_t item, int16_t message, void* reference) {
    auto* calls = static_cast<Calls*>(reference);
    calls->seen.push_back({message, item});
    return calls->answer;
}

TEST_F(TabPanelsTest, PanelsReplaceEachOtherAndARefusalKeepsTheTab) {
    DialogPtr d = OpenDialog(kEntryOptions, 0);
    ASSERT_NE(d, nullptr);
    TabPanelsHandle panels = nullptr;
    ASSERT_TRUE(CreateTabPanels(kTabItem, &panels, kEntryOptions, 1));
    ASSERT_EQ(panels->tabs.size(), 2u);
    EXPECT_EQ(panels->tabs[0].name, "Auto-Enter");
    EXPECT_EQ(panels->tabs[1].name, "Validation");
    Calls calls;
    SetTabPanelProc(kTabItem, panels, 0, &calls, Record);
    EXPECT_EQ(apptest::View(d).items.size(), size_t(kOwnItems));  // tab 1 is current: nothing built yet
    SetTabPanelProc(kTabItem, panels, 1, &calls, Record);
    EXPECT_EQ(GetCurrentTab(kTabItem), 1);
    EXPECT_EQ(apptest::View(d).items.size(), 32u);  // the Validation panel: items 10 to 32
    EXPECT_EQ(apptest::View(d).Item(32)->type, shell::ItemType::kEdit);
    using Seen = std::vector<std::pair<int16_t, int16_t>>;
    EXPECT_EQ(calls.seen, (Seen{{kPanelBuilt, 0}}));

    calls.answer = 1;  // the panel keeps its tab
    EXPECT_FALSE(SelectTabPanel(kTabItem, panels, 0, &calls));
    EXPECT_EQ(GetCurrentTab(kTabItem), 1);
    EXPECT_EQ(apptest::View(d).items.size(), 32u);
    calls.answer = 0;
    calls.seen.clear();
    EXPECT_TRUE(SelectTabPanel(kTabItem, panels, 0, &calls));
    EXPECT_EQ(apptest::View(d).items.size(), 27u);  // the Auto-Enter panel: items 10 to 27
    EXPECT_EQ(calls.seen, (Seen{{kPanelItem, 1}, {kPanelBuilt, 0}}));
    calls.seen.clear();
    EXPECT_TRUE(SelectTabPanel(kTabItem, panels, 0, &calls));  // the current one: rebuilt
    EXPECT_EQ(calls.seen, (Seen{{kPanelBuilt, 0}}));
    ReleaseTabPanels(&panels);
    EXPECT_EQ(panels, nullptr);
    DisposeDialog(&d);
}

}  // namespace
