// The number functions evaluated in formulas: decimal rounding, remainder,
// logarithms, trigonometry and random numbers.
#include <gtest/gtest.h>

#include <string>

#include "app/support/numerics_calls.h"
#include "app/support/support_state.h"
#include "evaluator_test_support.h"

namespace {

using namespace evaltest;

class NumberFunctionsTest : public EvaluatorTest {};

TEST_F(NumberFunctionsTest, RoundingGoesThroughDecimalDigits) {
    // Ties go away from zero, so 1250 to hundreds gives 1300 and -2.5 gives -3, while Int and
    // Truncate cut towards zero. A fractional place count is cut as well: 0.9 counts as 0, since
    // one place would leave 2.5.
    Check({
        {"Int(2.7)", "2"},
        {"Int(-2.7)", "-2"},
        {"Truncate(2.789; 2)", "2.78"},
        {"Truncate(-2.789; 2)", "-2.78"},
        {"Round(1234.5; -2)", "1200"},
        {"Round(1250; -2)", "1300"},
        {"Round(2.5; 0)", "3"},
        {"Round(-2.5; 0)", "-3"},
        // The exact double of 1.005 lies below it.
        {"Round(1.005; 2)", "1"},
        {"Round(0.125; 2)", ".13"},
        {"Round(2/3; 20) * 1000000", "666666.666666667"},
        {"Round(2/3; 14) * 1000000", "666666.66666667"},
        {"Round(123456; -20)", "0"},
        {"Truncate(123456; -20)", "0"},
        {"Round(2.5; 0.9)", "3"},
    });
}

TEST_F(NumberFunctionsTest, RemainderLogarithmsAndTrigonometry) {
    // Mod takes the sign of the dividend, whatever the divisor's. Arguments without a result give
    // "?", and Sign treats a value as small as 1E-12 as zero.
    Check({
        {"Mod(7; 3)", "1"},
        {"Mod(-7; 3)", "-1"},
        {"Mod(7; -3)", "1"},
        {"Mod(7; 0)", "?"},
        {"Mod(0.3; 0.1)", ".1"},  // 0.3 / 0.1 lies 4E-16 below 3
        {"Mod(0.75; 0.25)", "0"},
        {"Mod(7.5; 2)", "1.5"},
        {"Ln(0)", "?"},
        {"Ln(Exp(2))", "2"},
        {"Log(-1)", "?"},
        {"Log(1000)", "3"},
        {"Sqrt(-1)", "?"},
        {"Sqrt(16)", "4"},
        {"Tan(0)", "0"},
        {"Degrees(PI)", "180"},
        {"Radians(180)", "3.14159265358979"},
        {"Sin(PI/2) + Cos(0) + Atan(1) * 4", "5.14159265358979"},
        {"Sign(0.000000000001)", "0"},
        {"Sign(-3)", "-1"},
        {"Sign(0.5)", "1"},
        {"Abs(-2.5)", "2.5"},
    });
}

// The rounding direction is restored after Int and Truncate.
TEST_F(NumberFunctionsTest, TruncationLeavesTheRoundingDirection) {
    // 2.78 plus 3. A result of 4.78 would mean that Round had cut 2.5 to 2.
    EXPECT_EQ(Eval("Truncate(2.789; 2) + Round(2.5; 0)"), "5.78");
    EXPECT_EQ(GetRoundingMode(), kRoundToNearest);
}

TEST_F(NumberFunctionsTest, RandomNumbersComeFromTheSeed) {
    // Every Random moves the seed on, so the order of the evaluations below is part of the test.
    SupportState().randomSeed = 1;
    // 16807 / (2^31 - 1), then 16807^2 mod (2^31 - 1) over the same.
    EXPECT_EQ(Eval("Random * 1000000"), "7.82636925942561");
    // 16807^2 is 282475249, still below the modulus, so the remainder leaves it unchanged.
    EXPECT_EQ(Eval("Random * 1000000"), "131537.788143166");
    EXPECT_EQ(Eval("Random <> Random"), "1");
    EXPECT_EQ(Eval("Random >= 0 and Random < 1"), "1");
}

}  // namespace
