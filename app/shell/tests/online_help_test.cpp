// Online help's own rules: the help file's path, the STATBARTEXT walk kept
// inside its resource, the status text's parameters, and the compiled
// texts read by a reader written from their layout against every menu item.
#include "app/shell/online_help.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "app/support/resource_access.h"
#include "app/support/toolbox_context.h"
#include "app_fixture.h"
#include "reference_script.h"
#include "win/resources.h"
#include "win/user.h"

namespace {

TEST(OnlineHelp, TheHelpFileSitsInTheProgramsFolderUnlessTheFolderIsTooLong) {
    struct Case {
        const char* what;
        std::string module, file;
    };
    const std::string folder250 = "C:\\" + std::string(246, 'x') + "\\";
    const std::string folder247 = "C:\\" + std::string(243, 'x') + "\\";
    const Case cases[] = {
        {"a usual folder", "C:\\QX\\QXPRO40.EXE", "C:\\QX\\QXPro40.hlp"},
        {"a drive's root by its colon", "D:QXPRO40.EXE", "D:QXPro40.hlp"},
        {"247 characters still fit", folder247 + "Q.EXE", folder247 + "QXPro40.hlp"},
        {"250 characters name no file", folder250 + "Q.EXE", folder250 + "?"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(HelpFileFor(c.module), c.file);
    }
}

std::vector<uint8_t> Records(std::initializer_list<std::pair<uint32_t, std::string>> records) {
    std::vector<uint8_t> bytes;
    for (const auto& [context, text] : records) {
        for (int i = 0; i < 4; ++i) bytes.push_back(uint8_t(context >> (8 * i)));
        bytes.insert(bytes.end(), text.begin(), text.end());
        if (context) bytes.push_back(0);
    }
    return bytes;
}

TEST(OnlineHelp, TheStatbarWalkStaysInsideTheResource) {
    const auto whole = Records({{0x202, "Opens"}, {0x20A, "Prints"}, {0, ""}});
    EXPECT_EQ(FindStatbarText(whole, 0x20A), "Prints");
    EXPECT_EQ(FindStatbarText(whole, 0x202), "Opens");
    EXPECT_FALSE(FindStatbarText(whole, 0x203));
    // No closing record: the walk ends at the resource's end.
    const auto open = Records({{0x202, "Opens"}});
    EXPECT_FALSE(FindStatbarText(open, 0x203));
    // A text without its zero, and a context cut short, are not read.
    auto unended = Records({{0x202, "Opens"}});
    unended.pop_back();
    EXPECT_FALSE(FindStatbarText(unended, 0x202));
    auto cut = Records({{0x202, "Opens"}});
    cut.push_back(0x0A);
    cut.push_back(0x02);
    EXPECT_FALSE(FindStatbarText(cut, 0x20A));
    EXPECT_FALSE(FindStatbarText({}, 0x202));
}

TEST(OnlineHelp, StatusTextParametersAndItsLimit) {
    const std::array<std::string_view, 4> p{"", "Sales.QZ3", "Picture", ""};
    struct Case {
        const char* what;
        std::string text, shown;
    };
    const Case cases[] = {
        {"the file's name", "Closes ^1", "Closes Sales.QZ3"},
        {"the clipboard's type, ^0 and ^3 empty", "^0Pastes ^2^3", "Pastes Picture"},
        {"other digits and a closing caret stay", "50^4 up^", "50^4 up^"},
        {"a long result is cut at 255", std::string(250, 'a') + "^1",
         std::string(250, 'a') + "Sales"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(SubstituteStatusText(c.text, p), c.shown);
    }
    EXPECT_EQ(SubstituteStatusText(std::string(300, '^'), p).size(), kStatusTextLimit);
}

std::string ResourceHex(LPCSTR name, LPCSTR type) {
    const HRSRC found = FindResourceA(ResourceInstance, name, type);
    if (!found) return "";
    return HexBytes(LockResource(LoadResource(ResourceInstance, found)),
                    SizeofResource(ResourceInstance, found));
}

using StatbarTexts = apptest::AppTest;

// Every context a menu item leads to has a text: the compiled resources
// read by a reader written from their layout, with the menu help's table
// transcribed.
TEST_F(StatbarTexts, EveryMenuItemHasAText) {
    std::string input;
    for (int number = 2; number <= 29; ++number) {
        if (number == 8) continue;  // the frame's own Window menu
        input += "MENU\t" + std::to_string(number) + "\t" +
                 ResourceHex(MAKEINTRESOURCEA(number), "MAC_MENU") + "\t" +
                 ResourceHex(MAKEINTRESOURCEA(number), "MENU_STR_") + "\n";
    }
    HMENU frame = LoadMenuA(ResourceInstance, "QXPRO3APP");
    ASSERT_NE(frame, nullptr);
    input += "FRAME\t";
    for (int pop = 0; pop < GetMenuItemCount(frame); ++pop)
        for (int p = 0; p < GetMenuItemCount(GetSubMenu(frame, pop)); ++p) {
            char id[16];
            std::snprintf(id, sizeof id, "%x,", GetMenuItemID(GetSubMenu(frame, pop), p));
            input += id;
        }
    DestroyMenu(frame);
    input += "\n";
    for (int number = 1; number <= 3; ++number)
        input += "STATBAR\t" + std::to_string(number) + "\t" +
                 ResourceHex(MAKEINTRESOURCEA(number), "STATBARTEXT") + "\n";
    const ReferenceCheck check =
        RunReferenceCheck(QX_TEST_SCRIPTS "/statbar_texts_check.py", input);
    EXPECT_EQ(check.status, 0) << check.output;
}

}  // namespace
