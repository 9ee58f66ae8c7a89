// Named errors with their questions, and the names made for copies.
#include "app/records/named_errors.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "app/support/shell_strings.h"
#include "app_fixture.h"
#include "dialog_driver.h"
#include "plat/control.h"
#include "win/frames.h"
#include "win/menus.h"

namespace {

using apptest::AppTest;
using NamedErrorsTest = AppTest;

// Strings here carry their length in the first byte, so p[0] decides how much is read. Whatever
// lies after that many bytes is ignored, and a length of 0 gives an empty string.
std::string Text(const uint8_t* p) {
    return std::string(p + 1, p + 1 + p[0]);
}
// The reverse of Text. No terminator is written, and the length is narrowed to one byte, so s may
// hold at most 255 bytes and out needs one byte more than s. The 256-byte buffers of the callers
// cover the largest case.
void PStr(const std::string& s, uint8_t* out) {
    out[0] = uint8_t(s.size());
    std::copy(s.begin(), s.end(), out + 1);
}

TEST_F(NamedErrorsTest, CopyNamesInOnePass) {
    // A final "Copy" counts as a suffix, in any letter case, only when it is the whole name or
    // follows a blank, and only digits directly after it are counted up. "SalesCopy" and "Sales
    // Copy 2" therefore get a fresh " Copy", while "Sales copy9" carries over to two digits. The
    // empty name keeps the leading blank.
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
        // With no callback nothing can be taken, so the first candidate is final and a long one is
        // cut without a dialog. For 58 letters, " Copy" makes 63 characters; cutting to 60 leaves
        // " C".
        MakeUniqueName(name, 60, nullptr, nullptr);
        EXPECT_EQ(Text(name), to) << from;
    }
    uint8_t name[256];
    PStr("Price List", name);  // "Price List Copy" cut to the maximum
    // "Price List" already fills the 10 characters, so the cut removes the whole suffix and the
    // name comes back unchanged.
    MakeUniqueName(name, 10, nullptr, nullptr);
    EXPECT_EQ(Text(name), "Price List");
}

TEST_F(NamedErrorsTest, CopyNamesSkipTakenOnesAndLongOnesAreShortened) {
    // "Sales" tries "Sales Copy", then "Sales Copy2", both taken, and stops at "Sales Copy3".
    // "Short" is in the set for the dialog answer further down.
    std::set<std::string> taken = {"Sales Copy", "Sales Copy2", "Short"};
    // The lambda captures nothing; the set reaches it through the context pointer, the last
    // argument of MakeUniqueName.
    const auto isTaken = [](void* context, const uint8_t* name) {
        return static_cast<std::set<std::string>*>(context)->count(Text(name)) > 0;
    };
    uint8_t name[256];
    PStr("Sales", name);
    MakeUniqueName(name, 60, isTaken, &taken);
    EXPECT_EQ(Text(name), "Sales Copy3");
    // Too long: the user is asked; a taken answer goes round again.
    responder.ExpectDialog(5041, {{2, "Short"}}, 1);
    // 58 letters and " Copy" make 63 characters, over the 60 allowed. With a callback present this
    // raises the dialog instead of a silent cut. The answer "Short" is itself taken, so it goes
    // through the naming again and becomes "Short Copy".
    PStr(std::string(58, 'b'), name);
    MakeUniqueName(name, 60, isTaken, &taken);
    EXPECT_EQ(Text(name), "Short Copy");
    responder.VerifyDone();
}

// The name must be given: the dialog's system menu offers no Close; OK
// takes the name cut to the maximum.
TEST_F(NamedErrorsTest, TheShorterNameCannotBeRefused) {
    apptest::DialogDriver driver(responder);
    // The driver is a local object, so the fixture's responder has to be put back before this test
    // returns; otherwise the shell would keep a pointer to a destroyed driver.
    shell::SetResponder(&driver);
    // Starting from 0 makes the MF_GRAYED check fail if the callback never runs.
    UINT close = 0;
    driver.Expect(5041, [&](shell::Dialog& d) {
        // The state has to be read inside the callback, while the dialog's window exists. FALSE
        // asks for the window's menu as it stands; TRUE would reset it to the default. For an item
        // that is not in the menu, GetMenuState returns all bits set, so a removed Close passes
        // the check as well as a greyed one.
        close = GetMenuState(GetSystemMenu(d.window, FALSE), SC_CLOSE, MF_BYCOMMAND);
        return int16_t(1);
    });
    uint8_t name[256];
    PStr(std::string(58, 'c'), name);
    // Passing a callback, even one that refuses nothing, is what brings up the dialog; a null one
    // would cut the name silently. The answer, cut to 10 letters, is free and so stays without a
    // suffix.
    const auto noneTaken = [](void*, const uint8_t*) { return false; };
    MakeUniqueName(name, 10, noneTaken, nullptr);
    shell::SetResponder(&responder);
    EXPECT_TRUE(driver.Done());
    EXPECT_TRUE(close & MF_GRAYED);
    EXPECT_EQ(Text(name), std::string(10, 'c'));
}

TEST_F(NamedErrorsTest, PlainErrorsStayQuestionsClearWhenAnswered) {
    // The code is passed in and out: after is what ReportNamedError leaves in it, 0 meaning the
    // question was accepted or skipped.
    struct Case {
        int16_t code;
        int16_t alert;  // 0: not shown
        int16_t button;
        bool shift;
        int16_t after;
    };
    // Button 1 clears a question's code and button 2 leaves it for the caller to see. With Shift
    // down a question is cleared with no alert at all. 3053 is an error, so it stays in both rows,
    // and 999 has no message and is left alone.
    const Case cases[] = {
        {3053, 1510, 1, false, 3053}, {3053, 1510, 1, true, 3053},  // Shift skips no error
        {3202, 6002, 1, false, 0},    {3202, 6002, 2, false, 3202}, {3202, 0, 0, true, 0},
        {3201, 6003, 2, false, 3201}, {3200, 6004, 1, false, 0},    {3200, 6004, 2, false, 3200},
        {3200, 0, 0, true, 0},  // deleted without asking
        {999, 0, 0, false, 999},
    };
    constexpr int kShiftKey = 0x10;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        // Set on every pass, down or up, so that a Shift row cannot affect the row after it.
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
    // The list of shown alerts grows over the whole loop, so its front is the alert of the first
    // row, 3053.
    EXPECT_EQ(responder.shown().front().text,
              "Field names must be between 1 and 60 characters.  Please type a valid field name "
              "before clicking the create button.");
}

// Every message of the Define Fields family, word for word; the codes whose
// ^1 is a plain name are also shown through their code.
TEST_F(NamedErrorsTest, DefineFieldsMessagesReadExactly) {
    // entry is the position of the text in string list 8. Rows with plainName false are checked
    // only as stored text, not through ReportNamedError.
    struct Case {
        int16_t code;
        int16_t entry;
        const char* text;
        bool plainName;
    };
    // Entries do not follow from the codes by arithmetic: 3050 to 3058 use 1 to 9, but 3059 uses
    // 41 and 3111 uses 28. Each pair is therefore spelled out.
    const Case cases[] = {
        {3050, 1, "\"^0\" cannot be deleted because it is used by the field \"^1\".", false},
        {3051, 2, "\"^0\" cannot be deleted because it is used in the script \"^1\".", false},
        {3052, 3, "\"^0\" cannot be deleted because it is used by the \"^1\" relationship.", false},
        {3053, 4,
         "Field names must be between 1 and 60 characters.  Please type a valid field name "
         "before clicking the create button.",
         true},
        {3054, 5, "The field name \"^1\" is not unique.", true},
        {3055, 6, "This lookup uses the field \"^0\" in its definition. Choose another field.",
         true},
        {3056, 7,
         "The calculation result type of \"^0\" cannot be changed because \"^0\" is used by "
         "\"^1\".",
         false},
        {3057, 8, "The field type of \"^0\" cannot be changed because \"^0\" is used by \"^1\".",
         false},
        {3058, 9, "The field you select must be a Text, Number, Date, Time or Calculation field.",
         true},
        {3059, 41,
         "The field type of \"^0\" cannot be changed because \"^0\" is used by the relationship "
         "\"^1\".",
         false},
        {3111, 28, "This field cannot be used here because it would cause a circular definition.",
         true},
        {3117, 27, "The summarized field must be a Number, Date, Time or Calculation field.", true},
        {3118, 42,
         "The calculation \"^1\" cannot be stored or indexed because it references a related "
         "field, a Global field, a Summary field or an unstored Calculation in its formula.",
         true},
        {3119, 36,
         "The summarized field must be a Text, Number, Date, Time, Global or Calculation field.",
         true},
        {3200, 29, "Permanently delete this field and ALL of its contents?", true},
        {3201, 30,
         "This name cannot be used in a calculation formula because it\r"
         "  - contains: + - * / ^ & = < > ( , ) \" ::\r"
         "  - contains: AND, OR, XOR, NOT, or\r"
         "  - begins with a digit or a period, or\r"
         "  - has the same name as a function.\r"
         "Proceed anyway?",
         true},
        {3202, 31,
         "When changing the field type from Text to Number, Date, or Time, Quindoral will put "
         "the data on one line.  Any data after the first 255 characters will be permanently "
         "deleted.  Proceed anyway?",
         true},
        {3203, 32,
         "When changing the field type to Calculation or Summary, Quindoral will replace any "
         "data in the field with the result of the formula.  Proceed anyway?",
         true},
        {3204, 33,
         "When changing to or from a Container field, all data in the field will be lost.  "
         "Proceed anyway?",
         true},
        {3205, 34,
         "The field \"^0\" has been defined to have more repetitions than the field \"^1\" in "
         "this file.  As a result, some data may not be copied when a lookup is performed.  "
         "Proceed anyway?",
         true},
        {3206, 35,
         "When changing to or from a Global field, all data in the field will be lost.  Proceed "
         "anyway?",
         true},
        {3208, 45,
         "Checking for unique or existing values will not work because the field \"^1\" cannot "
         "be indexed.  Proceed anyway?",
         true},
        {3209, 47,
         "\"^1\" and \"^0\"  are incompatible fields.  Only one of them is a container field.  "
         "Proceed anyway?",
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        uint8_t entry[256];
        // This reads the raw template, so ^0 and ^1 are still in the text being compared.
        GetIndexedString(entry, 8, c.entry);
        EXPECT_EQ(Text(entry), c.text);
        if (!c.plainName) continue;
        // The questions 3200 and 3201 have alerts of their own, later codes share 6002, and codes
        // below 3200 are plain errors shown with 1510.
        const int16_t alert = c.code == 3200   ? 6004
                              : c.code == 3201 ? 6003
                              : c.code > 3201  ? 6002
                                               : 1510;
        responder.ExpectAlert(alert, 1);
        int16_t code = c.code;
        uint8_t name[256];
        PStr("N", name);
        ReportNamedError(nullptr, nullptr, &code, name);
        responder.VerifyDone();
        std::string expected = c.text;
        // Only one name is passed to ReportNamedError, so ^0 is expected to vanish and ^1 to
        // become that name. For 3209 the text starts with "N" in quotes, then an empty pair of
        // quotes. Both loops search from the start again and end because neither change puts a
        // marker back.
        for (size_t at; (at = expected.find("^0")) != std::string::npos;) expected.erase(at, 2);
        for (size_t at; (at = expected.find("^1")) != std::string::npos;)
            expected.replace(at, 2, "N");
        EXPECT_EQ(responder.shown().back().text, expected);
    }
}

}  // namespace
