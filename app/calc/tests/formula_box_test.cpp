// Inserting into the formula box and selecting its ranges, where the text
// breaks lines with CR and the box with CR LF.
#include "app/calc/formula_box.h"
#include "dialog_user.h"

#include <gtest/gtest.h>

#include <string>

#include "app/support/memory_calls.h"
#include "app_fixture.h"

namespace {

using FormulaBoxTest = apptest::AppTest;
constexpr int16_t kBox = 3;  // the edit item of dialog 515

// Builds a length-prefixed string. The length has to fit in one byte, so s may hold at most 255
// characters.
std::string P(const std::string& s) {
    return std::string(1, char(s.size())) + s;
}

// The handle's size is the only record of the text's length, as no terminator is written. An empty
// formula makes a handle of size 0.
void SetFormula(const std::string& text) {
    Handle h = NewHandle(uint32_t(text.size()));
    std::copy(text.begin(), text.end(), reinterpret_cast<char*>(*h));
    SetItemTextHandle(kBox, h);
    DisposeHandle(h);
}

// The box's selected text.
std::string Selected(DialogPtr d) {
    int16_t start = 0, end = 0;
    GetEditSelection(kBox, &start, &end);
    // Offsets count the box's own text, where a line break takes two characters.
    return apptest::View(d).Item(kBox)->text.substr(size_t(start), size_t(end - start));
}

TEST_F(FormulaBoxTest, InsertionReplacesTheSelectionAndSelectsTheArguments) {
    DialogPtr d = OpenDialog(515, 0);
    ASSERT_NE(d, nullptr);
    SetEditItemOptions(kBox, 7);
    const struct {
        std::string formula;
        // Positions are those in the box, after each CR has become CR LF. For "1\r2\r3" the box
        // holds "1\r\n2\r\n3", so 3 to 4 is the "2". Inserting the five characters of "Abs ("
        // there leaves the caret at 3 + 5 = 8, since without a closing parenthesis there are no
        // arguments to select.
        int16_t start, end;  // the box's selection before
        std::string inserted, box, selected;
        int16_t caret;  // -1: a range is selected
    } cases[] = {
        {"", 0, 0, "Abs ( number )", "Abs ( number )", " number ", -1},
        {"a\rb", 3, 4, "Sum ( field... )", "a\r\nSum ( field... )", " field... ", -1},
        {"a\r\rc", 6, 6, " + ", "a\r\n\r\nc + ", "", 9},
        {"x", 0, 1, "()", "()", "", 1},
        {"1\r2\r3", 3, 4, "Abs (", "1\r\nAbs (\r\n3", "", 8},
    };
    for (const auto& c : cases) {
        SetFormula(c.formula);
        SetEditSelection(kBox, c.start, c.end);
        // Focus is taken away first, so that finding it on the box afterwards shows that the
        // insertion put it there.
        SetFocus(nullptr);
        ASSERT_TRUE(
            InsertIntoFormula(d, kBox, reinterpret_cast<const uint8_t*>(P(c.inserted).c_str())));
        EXPECT_EQ(apptest::View(d).Item(kBox)->text, c.box) << c.inserted;
        EXPECT_EQ(apptest::View(d).focus, kBox);
        EXPECT_EQ(Selected(d), c.selected) << c.inserted;
        if (c.caret >= 0) {
            EXPECT_EQ(apptest::View(d).Item(kBox)->selStart, c.caret) << c.inserted;
        }
    }
    DisposeDialog(&d);
}

TEST_F(FormulaBoxTest, InsertionStopsBeforeTheLimit) {
    DialogPtr d = OpenDialog(515, 0);
    ASSERT_NE(d, nullptr);
    SetEditItemOptions(kBox, 7);
    // Four below the limit, three more characters still fit and give the limit minus one. The next
    // single character would reach the limit, so it is refused and the text stays as it was.
    SetFormula(std::string(size_t(kFormulaTextLimit) - 4, 'a'));
    SetEditSelection(kBox, 0, 0);
    EXPECT_TRUE(InsertIntoFormula(d, kBox, reinterpret_cast<const uint8_t*>("\3abc")));
    EXPECT_FALSE(InsertIntoFormula(d, kBox, reinterpret_cast<const uint8_t*>("\1a")));
    EXPECT_EQ(apptest::View(d).Item(kBox)->text.size(), size_t(kFormulaTextLimit) - 1);
    DisposeDialog(&d);
}

TEST_F(FormulaBoxTest, ATextRangeSelectsTheSameWordsInTheBox) {
    DialogPtr d = OpenDialog(515, 0);
    ASSERT_NE(d, nullptr);
    SetEditItemOptions(kBox, 7);
    const std::string formula = "a +\rb *\rbad words + 1";
    SetFormula(formula);
    // The offset is 8 in the text but 10 in the box, because two line breaks come before the
    // words. Passing 8 on unchanged would select two characters too early.
    const auto at = int32_t(formula.find("bad words"));
    SelectFormulaRange(d, kBox, at, at + 9);
    EXPECT_EQ(Selected(d), "bad words");
    EXPECT_EQ(apptest::View(d).focus, kBox);
    DisposeDialog(&d);
}

}  // namespace
