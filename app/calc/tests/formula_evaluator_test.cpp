// Formulas evaluated for a record: operands, operators, choice and test
// functions, the state rule that decides whether there is a result, the
// delivery in the result's type, repetitions, and damaged code.
#include "app/calc/formula_evaluator.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../dependency_build.h"
#include "app/records/calc_services.h"
#include "app/records/field_values.h"
#include "evaluator_test_support.h"

namespace {

using namespace evaltest;

class FormulaEvaluatorTest : public EvaluatorTest {
  protected:
    void SetUp() override {
        EvaluatorTest::SetUp();
        for (const char* name : {"Num", "Empty", "Bad", "Other"}) Field(name, kFieldNumber);
        for (const char* name : {"Txt", "NoText", "Quoted"}) Field(name, kFieldText);
        Field("Day", kFieldDate);
        Put(1, "Num", "12");
        Put(1, "Quoted", "10");
        Put(1, "Txt", "abc");
        Put(1, "Bad", "abc");
        Put(1, "Day", "3/15/2024");
        Put(2, "Other", "7");
    }
};

TEST_F(FormulaEvaluatorTest, ResultsInTheirTypes) {
    const How text{}, number{.type = kFieldNumber}, date{.type = kFieldDate};
    const struct {
        const char* formula;
        How how;
        const char* result;
    } cases[] = {
        {"1", number, "1"},
        {"1", text, "1"},
        {"0.5", number, ".5"},
        {"Num / 8", number, "1.5"},
        {"Day", date, "3/15/2024"},
        {"Day & \"\"", text, "738960"},
        {"Day + 1", text, "3/16/2024"},
        {"1 + Day", text, "738961"},
        {"Day + 1", number, "738961"},
        {"\"abc\"", number, "abc"},
        {"Txt", number, "abc"},
        {"Num", date, "1/12/0001"},
        {"12345678901234567", number, "12345678901234600"},
    };
    for (const auto& c : cases) EXPECT_EQ(Eval(c.formula, c.how), c.result) << c.formula;
}

TEST_F(FormulaEvaluatorTest, OperatorsOnNumbersTextsAndEmptyFields) {
    const How always{.evaluateAlways = 1};
    const struct {
        const char* formula;
        How how;
        const char* result;
    } cases[] = {
        {"1 / 0", {}, "?"},
        {"0 / 0", {}, "?"},
        {"7 - 2 * 3", {}, "1"},
        {"-Num", {}, "-12"},
        {"0.1 + 0.2 = 0.3", {}, "1"},
        {"1 = 1.00000000001", {}, "0"},
        {"1 = 1.000000000001", {}, "1"},
        {"1 <> 1.000000000001", {}, "0"},
        {"2 >= 2.000000000001", {}, "1"},
        {"2 > 1.999999999999", {}, "0"},
        {"\"abc\" = \"ABC\"", {}, "1"},
        {"\"abc\" < \"abd\"", {}, "1"},
        {"\"abd\" <= \"abc\"", {}, "0"},
        {"\"ab\" = \"abc\"", {}, "0"},
        {"10 = \"10\"", {}, "1"},
        {"9 < \"10\"", {}, "0"},
        {"Quoted = 10", {}, "1"},
        {"NoText = \"\"", {}, "1"},
        {"NoText <> \"\"", {}, "0"},
        {"Empty + 1", {}, ""},
        {"Empty + 1", always, "1"},
        {"Empty = 0", {}, ""},
        {"Empty & \"x\"", {}, ""},
        {"Empty & \"x\"", always, "x"},
        {"2 ^ 10", {}, "1024"},
        {"\"4\" * 2", {}, "8"},
        {"Txt * 2", {}, ""},
        {"Txt * 2", always, "0"},
        {"not 0.000000000001", {}, "1"},
        {"not Num", {}, "0"},
        {"1 and 0", {}, "0"},
        {"1 or 0", {}, "1"},
        {"1 xor 1", {}, "0"},
        {"0.000000000001 or 0", {}, "0"},
        {"Txt & \"-\" & Num", {}, "abc-12"},
    };
    for (const auto& c : cases) EXPECT_EQ(Eval(c.formula, c.how), c.result) << c.formula;
}

TEST_F(FormulaEvaluatorTest, ChoiceAndTestFunctions) {
    const How always{.evaluateAlways = 1}, second{.record = 2};
    const struct {
        const char* formula;
        How how;
        const char* result;
    } cases[] = {
        {"If(1; \"a\"; \"b\")", {}, "a"},
        {"If(0; \"a\"; \"b\")", {}, "b"},
        // "x" reads as an empty 0: only a result that always evaluates shows it.
        {"If(\"x\"; 1; 2)", always, "2"},
        {"If(\"x\"; 1; 2)", {}, ""},
        {"If(Empty > 0; Empty; 0)", {}, ""},
        {"If(1; 5; Other)", {}, ""},
        {"If(1; 5; Other)", second, "5"},
        {"If(Num > 0; \"big\"; Other)", {}, "big"},
        {"Choose(0; \"a\"; \"b\")", {}, "a"},
        {"Choose(1.9; \"a\"; \"b\")", {}, "b"},
        {"Choose(2; \"a\"; \"b\")", {}, ""},
        {"Choose(-1; \"a\")", {}, ""},
        {"Choose(4294967296; \"a\")", {}, ""},
        {"Choose(-4294967296; \"a\")", {}, ""},
        {"Case(0; \"a\"; 0; \"b\")", {}, ""},
        {"Case(0; \"a\"; \"d\")", {}, "d"},
        {"Case(1; \"a\"; 1; \"b\")", {}, "a"},
        {"Case(Num > 100; \"high\"; Num > 10; \"mid\"; \"low\")", {}, "mid"},
        {"Case(1; Case(0; 1; 2); 3) & Choose(1; 4; 5)", {}, "25"},
        {"IsEmpty(Empty)", {}, "1"},
        {"IsEmpty(\"\")", {}, "0"},
        {"IsEmpty(0)", {}, "0"},
        {"IsEmpty(If(1; \"\"; Txt))", {}, "0"},
        {"IsValid(Bad)", {}, "0"},
        {"IsValid(Empty)", {}, "1"},
        {"IsValid(Num)", {}, "1"},
    };
    for (const auto& c : cases) EXPECT_EQ(Eval(c.formula, c.how), c.result) << c.formula;
}

}  // namespace
