// The text functions evaluated in formulas: cutting, searching, case,
// words, exact comparison, the conversions, the states they leave and the
// limit on a text's length.
#include <gtest/gtest.h>

#include <string>

#include "evaluator_test_support.h"

namespace {

using namespace evaltest;

// Tables of formulas, each paired with the text it must give, are run through the evaluator to
// test the text functions. The fixture creates two Text fields and fills only Words, in record 1,
// so Blank stands for an empty field. Where kShown is appended, an empty text comes out as "|"
// while a missing result stays empty, which tells the two apart.
class TextFunctionsTest : public EvaluatorTest {
  protected:
    void SetUp() override {
        EvaluatorTest::SetUp();
        Field("Words", kFieldText);
        Field("Blank", kFieldText);
        Put(1, "Words", "one two three");
    }
};

TEST_F(TextFunctionsTest, CuttingClampsPositionsAndCounts) {
    // Counts lose their fraction, so 2.9 cuts two characters. A start before the first character
    // is taken as 1 and the count is kept; -3000000000 lies below the 32-bit range and must clamp,
    // not wrap. Trim removes spaces but leaves tabs.
    Check({
        {"Left(\"abc\"; -1)", ""},
        {"Left(\"abc\"; 5)", "abc"},
        {"Left(\"abc\"; 2.9)", "ab"},
        {"Right(\"abc\"; 2)", "bc"},
        {"Right(\"abc\"; 7)", "abc"},
        {"Middle(\"abcdef\"; 0; 2)", "ab"},
        {"Middle(\"abcdef\"; 5; 10)", "ef"},
        {"Middle(\"abc\"; 4; 1)", ""},
        {"Middle(\"abc\"; -3000000000; 2)", "ab"},
        {"Replace(\"abcdef\"; 3; 2; \"XY\")", "abXYef"},
        {"Replace(\"abc\"; 10; 1; \"Z\")", "abcZ"},
        {"Replace(\"abc\"; 2; 9; \"\")", "a"},
        {"Trim(\"  a b  \")", "a b"},
        {"Trim(\"\ta \")", "\ta"},
        {"Trim(\"   \")" + std::string(kShown), "|"},
        {"Upper(\"abc d\")", "ABC D"},
        {"Lower(\"ABC D\")", "abc d"},
        {"Proper(\"hello wORLD\")", "Hello World"},
    });
}

TEST_F(TextFunctionsTest, SearchesIgnoreCaseAndDoNotOverlap) {
    // In "banana" the first "ana" covers 2 to 4, so the one at 4 overlaps it and is not found.
    // Negative occurrences search backwards from the start position. Substitute, unlike Position
    // and PatternCount, respects case.
    Check({
        {"Position(\"Banana\"; \"AN\"; 1; 1)", "2"},
        {"Position(\"banana\"; \"an\"; 1; 2)", "4"},
        {"Position(\"banana\"; \"ana\"; 1; 2)", "0"},
        {"Position(\"banana\"; \"an\"; 6; -1)", "4"},
        {"Position(\"banana\"; \"an\"; 6; -2)", "2"},
        {"Position(\"banana\"; \"an\"; 6; -3)", "0"},
        {"Position(\"banana\"; \"an\"; 1; 0)", "0"},
        {"Position(\"banana\"; \"an\"; 6; 1)", "0"},
        {"Position(\"banana\"; \"\"; 1; 1)", "0"},
        {"PatternCount(\"aaaa\"; \"aa\")", "2"},
        {"PatternCount(\"BaNaNa\"; \"na\")", "2"},
        {"PatternCount(\"\"; \"a\")" + std::string(kShown), "0|"},
        {"PatternCount(\"a\"; \"aa\")", "0"},
        {"Substitute(\"aaa\"; \"a\"; \"aa\")", "aaaaaa"},
        {"Substitute(\"Abc\"; \"a\"; \"x\")", "Abc"},
        {"Substitute(\"abab\"; \"ab\"; \"\")" + std::string(kShown), "|"},
        {"Exact(\"abc\"; \"ABC\")", "0"},
        {"Exact(\"abc\"; \"abc\")", "1"},
        {"Exact(12; \"12\")", "1"},
        {"\"abc\" = \"ABC\"", "1"},
    });
}

TEST_F(TextFunctionsTest, WordsAndTheStatesTheyLeave) {
    // WordCount of the empty field gives no result, but of an empty literal 0; with evaluateAlways
    // the field gives 0 too.
    const How always{.evaluateAlways = 1};
    const std::string shown = kShown;
    Check({
        {"LeftWords(Words; 2)", "one two"},
        {"LeftWords(Words; 9)", "one two three"},
        {"LeftWords(Words; 0)" + shown, ""},
        {"RightWords(Words; 1)", "three"},
        {"RightWords(Words; 2)", "two three"},
        {"MiddleWords(Words; 2; 1)", "two"},
        {"MiddleWords(Words; 2; 2)", "two three"},
        {"MiddleWords(Words; 0; 1)", "one"},
        {"MiddleWords(Words; 4; 1)" + shown, ""},
        {"MiddleWords(\"  one  two  \"; 2; 1)", "two"},
        {"WordCount(Words)", "3"},
        {"WordCount(\"\")" + shown, "0|"},
        {"WordCount(Blank)" + shown, ""},
        {"WordCount(Blank)", "0", always},
        {"Length(Words)", "13"},
        {"Length(Blank)" + shown, ""},
        {"Length(Blank)", "0", always},
        {"TextToNum(\"\")" + shown, ""},
        {"TextToNum(\"x\")" + shown, ""},
        {"TextToNum(\"1.5\") + 1", "2.5"},
        {"NumToText(1/4)", ".25"},
    });
}

// A text may hold 64,000 characters; a longer result ends the evaluation
// without one.
TEST_F(TextFunctionsTest, ResultsLongerThanTheLimitGiveNoResult) {
    const std::string ten = "\"aaaaaaaaaa\"";
    // Each "a" becomes ten, so a call multiplies the length by 10: ten letters reach 10,000 in
    // three calls, four letters 40,000 in four.
    const auto times10 = [&](const std::string& t) {
        return "Substitute(" + t + "; \"a\"; " + ten + ")";
    };
    const std::string t10000 = times10(times10(times10(ten)));
    const std::string t40000 = times10(times10(times10(times10("\"aaaa\""))));
    // Ten times 10,000 passes the limit. Replacing all 40,000 characters keeps the length, but
    // replacing 0 of them inserts, making 80,000 from two texts that each fit.
    Check({
        {"Length(" + t10000 + ")", "10000"},
        {"Length(" + times10(t10000) + ")", ""},
        {"Length(Replace(" + t40000 + "; 1; 40000; " + t40000 + "))", "40000"},
        {"Length(Replace(" + t40000 + "; 1; 0; " + t40000 + "))", ""},
    });
}

}  // namespace
