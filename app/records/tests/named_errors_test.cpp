// Named errors with their questions, and the names made for copies.
#include "app/records/named_errors.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "app_fixture.h"
#include "plat/control.h"

namespace {

using apptest::AppTest;
using NamedErrorsTest = AppTest;

std::string Text(const uint8_t* p) {
    return std::string(p + 1, p + 1 + p[0]);
}
void PStr(const std::string& s, uint8_t* out) {
    out[0] = uint8_t(s.size());
    std::copy(s.begin(), s.end(), out + 1);
}

TEST_F(NamedErrorsTest, CopyNamesInOnePass) {
    const std::pair<std::string, std::string> cases[] = {
        {"Sales", "Sales Copy"},
        {"Sales Copy", "Sales Copy2"},
        {"Sales Copy2", "Sales Copy3"},
        {"Sales copy9", "Sales copy10"},
        {"Copy", "Copy2"},
        {"SalesCopy", "SalesCopy Copy"},
        {"Sales Copy 2", "Sales Copy 2 Copy"},
        {"", " Copy"},
        {std::string(58, 'a'), std::string(58, 'a') + " C"},  // cut at the end
    };
    for (const auto& [from, to] : cases) {
        uint8_t name[256];
        PStr(from, name);
        MakeUniqueName(name, 60, nullptr, nullptr);
        EXPECT_EQ(Text(name), to) << from;
    }
}

TEST_F(NamedErrorsTest, CopyNamesSkipTakenOnesAndLongOnesAreShortened) {
    std::set<std::string> taken = {"Sales Copy", "Sales Copy2", "Short"};
    const auto isTaken = [](void* context, const uint8_t* name) {
        return static_cast<std::set<std::string>*>(context)->count(Text(name)) > 0;
    };
    uint8_t name[256];
    PStr("Sales", name);
    MakeUniqueName(name, 60, isTaken, &taken);
    EXPECT_EQ(Text(name), "Sales Copy3");
    // Too long: the user is asked; a taken answer goes round again.
    responder.ExpectDialog(5041, {{2, "Short"}}, 1);
    PStr(std::string(58, 'b'), name);
    MakeUniqueName(name, 60, isTaken, &taken);
    EXPECT_EQ(Text(name), "Short Copy");
    responder.VerifyDone();
}

TEST_F(NamedErrorsTest, PlainErrorsStayQuestionsClearWhenAnswered) {
    struct Case {
        int16_t code;
        int16_t alert;  // 0: not shown
        int16_t button;
        bool shift;
        int16_t after;
    };
    const Case cases[] = {
        {3053, 1510, 1, false, 3053}, {3053, 1510, 1, true, 3053},  // Shift skips no error
        {3202, 6002, 1, false, 0},    {3202, 6002, 2, false, 3202}, {3202, 0, 0, true, 0},
        {3201, 6003, 2, false, 3201}, {3200, 6004, 1, false, 0},    {3200, 6004, 2, false, 3200},
        {999, 0, 0, false, 999},
    };
    constexpr int kShiftKey = 0x10;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        plat::SetKeyDown(kShiftKey, c.shift);
        if (c.alert) responder.ExpectAlert(c.alert, c.button);
        int16_t code = c.code;
        uint8_t name[256];
        PStr("Total", name);
        ReportNamedError(nullptr, nullptr, &code, name);
        EXPECT_EQ(code, c.after);
        responder.VerifyDone();
    }
    plat::SetKeyDown(kShiftKey, false);
    EXPECT_EQ(responder.shown().front().text,
              "Field names must be between 1 and 60 characters.  Please type a valid field name "
              "before clicking the create button.");
}

}  // namespace
