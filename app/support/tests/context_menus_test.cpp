// The context menus' helpers over the loaded menu bar: the copies of bar
// items (text, enabled state, submenus, entries), the Format submenus
// given back to the bar on every path, the Open URL item, the object's
// verbs, and the choice mapped back to the bar's command (against the
// mapping written out apart, context_menus_reference.py).
#include "app/support/context_menus.h"

#include <gtest/gtest.h>

#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/shell/menu_bar.h"
#include "app/support/memory_calls.h"
#include "app/support/menu_calls.h"
#include "app/support/menu_state_services.h"
#include "app_fixture.h"
#include "reference_script.h"
#include "win/menus.h"

namespace {

// Menu numbers as MenuHandles takes them. They also stand in the middle field of a ContextEntry,
// between the id of the menu shown and the item's number in the bar's menu.
constexpr int16_t kEdit = 3, kFormat = 6, kObjects = 21;

// Gives each test a freshly loaded menu bar, so that items disabled or inserted by one test do not
// reach the next. The bar goes before the application fixture beneath it is torn down.
class ContextMenuTest : public apptest::AppTest {
  protected:
    void SetUp() override {
        AppTest::SetUp();
        ASSERT_EQ(InitShellMenus(nullptr, nullptr), noErr);
        LoadMenuBar();
    }
    void TearDown() override {
        DisposeMenuBar();
        AppTest::TearDown();
    }
    static std::string Text(MenuHandle menu, int16_t item) {
        uint8_t text[256] = {};
        GetItem(menu, item, text);
        return std::string(text + 1, text + 1 + text[0]);
    }
    // The item's command key byte. 0x1B there is no shortcut: it says that the item opens a
    // submenu, whose id is then in the item's mark.
    static uint8_t Key(MenuHandle menu, int16_t item) {
        uint8_t key = 0;
        return GetItemCmd(menu, item, &key);
    }
    // The Objects menu with verbs inserted before Convert.
    static void AddVerbs(int count) {
        const MenuHandle objects = MenuHandles(kObjects);
        for (int i = 1; i <= count; ++i) {
            const std::string verb = "\x01x";
            // Inserted with a one-letter text after item 3 + i, the verb becomes item 4 + i, where
            // SetItem gives it its real text. Verb 1 is thus item 5, and Convert moves down by one
            // each time.
            InsMenuItem(objects, reinterpret_cast<const uint8_t*>(verb.c_str()), int16_t(3 + i));
            const std::string text = "Verb " + std::to_string(i);
            uint8_t p[256] = {uint8_t(text.size())};
            std::copy(text.begin(), text.end(), p + 1);
            SetItem(objects, int16_t(4 + i), p);
        }
    }
};

TEST_F(ContextMenuTest, CopiesKeepTheBarsStateAndLoseMnemonicsAndShortcuts) {
    // Checks the starting point: the bar's text does carry a mnemonic and a shortcut, so their
    // absence from the copy means something.
    ASSERT_EQ(Text(MenuHandles(kEdit), 3), "Cu&t\tCtrl+X");
    // Copy is disabled in the bar before the copies are made, since they take the state the bar
    // has at that moment.
    EnableMenuItem(kEdit, 4, false);
    ContextMenu menu;
    AppendCutCopyPaste(menu);
    ASSERT_EQ(menu.count(), 3);
    EXPECT_EQ(Text(menu.menu(), 1), "Cut");
    EXPECT_EQ(Text(menu.menu(), 2), "Copy");
    EXPECT_EQ(Text(menu.menu(), 3), "Paste");
    EXPECT_TRUE(ItemEnabled(menu.menu(), 1));
    EXPECT_FALSE(ItemEnabled(menu.menu(), 2));
    // Each entry leads from an item of the context menu, id 127, to menu 3 of the bar and its
    // items 3 to 5.
    EXPECT_EQ(menu.entries(), (ContextEntries{{127, 3, 3}, {127, 3, 4}, {127, 3, 5}}));
    // A pop-up submenu of the layout's context menu: a menu resource under
    // an id of its own.
    const MenuHandle units = GetMenuWithId(27, 227);
    ASSERT_NE(units, nullptr);
    // The menu answers to the id asked for, 227, and not to its resource number, 27.
    EXPECT_EQ(GetMenuID(units), 227);
    EXPECT_EQ(Text(units, 3), "cm");
    M_DisposeMenu(units);
    EXPECT_EQ(GetMenuWithId(9999, 1), nullptr);
}

// The four text submenus open from the context menu while it is built and
// shown, and from the bar's Format menu again afterwards, also when the
// caller leaves by an error.
TEST_F(ContextMenuTest, FormatItemsLendTheBarsSubmenusAndGiveThemBack) {
    const MenuHandle bar = MenuHandles(kFormat);
    // The items of the bar's Format menu that open submenus, and the ids of those submenus,
    // pairwise.
    const int16_t items[] = {1, 2, 3, 6}, submenus[] = {11, 13, 14, 18};
    try {
        ContextMenu menu;
        // Declared after the menu, so it is destroyed first and gives the submenus back while the
        // context menu still exists.
        FormatItemsAppended format(kFormat, menu);
        ASSERT_EQ(menu.count(), 5);
        for (int k = 0; k < 4; ++k) {
            SCOPED_TRACE(k);
            const int16_t item = int16_t(k + 1);
            EXPECT_EQ(Key(menu.menu(), item), 0x1B);
            uint8_t mark = 0;
            GetItemMark(menu.menu(), item, &mark);
            EXPECT_EQ(mark, submenus[k]);
            // An entry for a submenu holds the submenu's own id, with -2 in place of both a menu
            // number and an item.
            EXPECT_EQ(menu.entries()[size_t(k)], (ContextEntry{submenus[k], -2, -2}));
            // While lent, a submenu hangs from the context menu alone; the bar's item has lost its
            // submenu mark.
            EXPECT_NE(Key(bar, items[k]), 0x1B);
        }
        // Leaves the block by unwinding, so only the destructors can restore the bar.
        throw std::runtime_error("a caller's error path");
    } catch (const std::runtime_error&) {
    }
    for (int16_t item : items) EXPECT_EQ(Key(bar, item), 0x1B) << item;
}

TEST_F(ContextMenuTest, OpenUrlShowsTheWholeTargetShortenedInTheMiddle) {
    struct Case {
        const char* what;
        std::string url;
        std::string text;
    };
    const std::string sixty(60, 'a');
    const std::string longLink = "http://example.com/" + std::string(200, 'x') + "/end.html";
    // The ellipsis is a single character, 0xC9 in the Macintosh set.
    const std::string ellipsis = "\xC9";
    // Up to 60 characters stay whole. Longer links keep 30 at the start and 29 at the end around
    // the ellipsis, again 60. Ampersands are doubled after the cut: of 244, 30 and 29 remain and
    // become 60 and 58.
    const Case cases[] = {
        {"60 characters whole", sixty, "Open " + sixty},
        {"61 characters: start, ellipsis, end", sixty + "b",
         "Open " + std::string(30, 'a') + ellipsis + std::string(28, 'a') + "b"},
        {"a long link keeps its host and its page", longLink,
         "Open http://example.com/xxxxxxxxxxx" + ellipsis + std::string(20, 'x') + "/end.html"},
        {"an ampersand doubled to show as one", "a&b", "Open a&&b"},
        {"ampersands of a shortened link doubled", std::string(244, '&'),
         "Open " + std::string(60, '&') + ellipsis + std::string(58, '&')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The handle holds the bare characters, with neither a length byte nor a terminating zero;
        // its size is the link's length.
        Handle url = NewHandle(uint32_t(c.url.size()));
        std::copy(c.url.begin(), c.url.end(), *url);
        ContextMenu menu;
        AppendOpenURLItem(menu, false, {127, -1, 7}, url);
        // Disposed before the checks, so the item must have its own copy of the text.
        DisposeHandle(url);
        EXPECT_EQ(Text(menu.menu(), 1), c.text);
        EXPECT_FALSE(ItemEnabled(menu.menu(), 1));
        EXPECT_EQ(menu.entries(), (ContextEntries{{127, -1, 7}}));
    }
    ContextMenu none;
    // Enabled is passed as true here, so it is the null handle alone that keeps the item out.
    AppendOpenURLItem(none, true, {127, -1, 7}, nullptr);
    EXPECT_EQ(none.count(), 0) << "never a bare Open URL";
}

// The verbs in the Objects menu's order, the first the default, a
// separator after them; however many there are.
TEST_F(ContextMenuTest, VerbsComeInOrderTheFirstBold) {
    {
        ContextMenu menu;
        AppendObjectVerbItems(menu);
        EXPECT_EQ(menu.count(), 0) << "no verbs: nothing";
    }
    for (int verbs : {2, 40}) {
        SCOPED_TRACE(verbs);
        // The bar keeps the two verbs of the first pass. Deleting at the same place twice removes
        // both, as the second moves up after the first is gone.
        if (verbs == 40)
            for (int n = 0; n < 2; ++n) DelMenuItem(MenuHandles(kObjects), kFirstVerbItem);
        AddVerbs(verbs);
        ContextMenu menu;
        AppendObjectVerbItems(menu);
        ASSERT_EQ(menu.count(), verbs + 1);
        EXPECT_EQ(Text(menu.menu(), 1), "Verb 1");
        EXPECT_EQ(Text(menu.menu(), int16_t(verbs)), "Verb " + std::to_string(verbs));
        // The last verb's entry: with 40 verbs it is number 39 in the list and leads to item 44 of
        // the Objects menu.
        EXPECT_EQ(menu.entries()[size_t(verbs) - 1],
                  (ContextEntry{127, kObjects, int16_t(4 + verbs)}));
        // Bold once it is listed, as when it pops up.
        ASSERT_EQ(M_InsertMenu(menu.menu(), -1, 0), noErr);
        // Asked by position, Windows counts from 0, so 0 is the first verb.
        EXPECT_EQ(GetMenuDefaultItem(ML_GetWinMenuHandle(menu.menu()), TRUE, 0), 0u);
        // The verbs occupy items 5 to 4 + verbs. With two of them, items 5 and 6 are verbs, 7 is
        // Convert, and 4 lies before them.
        EXPECT_TRUE(IsObjectVerbEnabled(5));
        EXPECT_FALSE(IsObjectVerbEnabled(int16_t(5 + verbs))) << "Convert is no verb";
        EXPECT_FALSE(IsObjectVerbEnabled(4));
    }
}

TEST_F(ContextMenuTest, ChoicesMapToTheBarsCommands) {
    ContextMenu menu;
    AppendCutCopyPaste(menu);
    // The separator counts as item 4, which makes the string item below item 5.
    menu.AppendSeparator();
    // -1 as the menu number marks an item of the context menu's own, with no counterpart in the
    // bar.
    AppendStringItem(menu, kContextStrings, 2, true, {127, -1, 1});
    AppendFormatItems(kFormat, menu);
    MarkFormatSubmenus(kFormat);
    EXPECT_EQ(Text(menu.menu(), 5), "Play Sound");
    struct Case {
        const char* what;
        int16_t menu, item;
        bool command;
        int16_t toMenu, toItem;
    };
    // Item n of the context menu is looked up in entry n - 1: item 3 finds {127, 3, 5} and becomes
    // item 5 of Edit. A choice from a submenu already carries the bar's id and item, so it passes
    // unchanged, as does one from a menu the entries do not name.
    const Case cases[] = {
        {"the copy of Paste", 127, 3, true, 3, 5},
        {"12 in the Size submenu", 13, 5, true, 13, 5},
        {"an own item", 127, 5, false, 127, 5},
        {"past the last item", 127, 40, false, 127, 40},
        {"a submenu the menu does not hold", 19, 2, true, 19, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // MapMenuAlias writes its answer over the numbers passed in, so each case works on copies.
        int16_t m = c.menu, i = c.item;
        EXPECT_EQ(MapMenuAlias(127, &m, &i, menu.entries()), c.command);
        if (c.command) {
            EXPECT_EQ(m, c.toMenu);
            EXPECT_EQ(i, c.toItem);
        }
    }
}

TEST_F(ContextMenuTest, MappingAgreesWithItsTranscription) {
    // The fixed seed repeats the same runs every time, so a failing run number can be looked at
    // again.
    std::mt19937 random(96);
    const int16_t ids[] = {127, 11, 13, 14, 18, 5};
    // The negative numbers are the special ones of the entries, -2 for a submenu and -1 for an own
    // item; the others are ordinary menu numbers.
    const int16_t numbers[] = {-2, -1, 3, 6, 13, 21};
    const auto pick = [&](const auto& from) {
        return from[std::uniform_int_distribution<size_t>(0, std::size(from) - 1)(random)];
    };
    struct Run {
        ContextEntries entries;
        int16_t menu, item;
    };
    std::vector<Run> runs;
    std::string input;
    for (int n = 0; n < 1000; ++n) {
        Run r;
        r.entries.resize(std::uniform_int_distribution<size_t>(0, 20)(random));
        for (ContextEntry& e : r.entries)
            e = {pick(ids), pick(numbers),
                 int16_t(std::uniform_int_distribution<int>(-2, 9)(random))};
        // About three runs in four choose from the context menu itself, where the lookup happens;
        // the rest draw from all the ids.
        r.menu = std::uniform_int_distribution<int>(0, 3)(random) ? int16_t(127) : pick(ids);
        // The range goes one beyond the entries at both ends: 0 is before the first item and size
        // + 1 is past the last.
        r.item = int16_t(std::uniform_int_distribution<int>(0, int(r.entries.size()) + 1)(random));
        // One line per run: the context menu's id, the chosen menu and item, the number of
        // entries, then three numbers for each entry.
        input += "127 " + std::to_string(r.menu) + " " + std::to_string(r.item) + " " +
                 std::to_string(r.entries.size());
        for (const ContextEntry& e : r.entries)
            input += " " + std::to_string(e.menuId) + " " + std::to_string(e.menuNumber) + " " +
                     std::to_string(e.item);
        input += "\n";
        runs.push_back(r);
    }
    // The script runs once for all the lines, and its answers are matched to the runs by position;
    // hence the check of their number.
    const auto expected =
        ReferenceLines(QX_TEST_SCRIPTS "/context_menus_reference.py", input, runs.size());
    ASSERT_EQ(expected.size(), runs.size());
    for (size_t n = 0; n < runs.size(); ++n) {
        int16_t menu = runs[n].menu, item = runs[n].item;
        const bool command = MapMenuAlias(127, &menu, &item, runs[n].entries);
        // The menu and item are compared even when the answer is no command, so what is left in
        // them then must agree too.
        const std::string got =
            std::to_string(int(command)) + " " + std::to_string(menu) + " " + std::to_string(item);
        const auto& e = expected[n];
        ASSERT_EQ(e.size(), 3u);
        ASSERT_EQ(got, e[0] + " " + e[1] + " " + e[2]) << "run " << n;
    }
}

}  // namespace
