/*
 * Checks the floating-point calls of toolbox/numerics.h, from rounding direction and random
 * numbers to powers, logarithms, integer conversion and NaN codes. A double argument travels as
 * two 32-bit words, low word first, so the tests split it with NumLow and NumHigh, and double
 * results come back through a pointer. SetRound changes the thread's floating-point environment,
 * which later calculations would inherit; the fixture therefore restores it.
 */
#include "toolbox/numerics.h"

#include <gtest/gtest.h>

#include <bit>
#include <cerrno>
#include <cfenv>
#include <cmath>
#include <cstdint>
#include <limits>

namespace {

const double kInf = std::numeric_limits<double>::infinity();
const uint64_t kNaNCode0 = 0x7FF8000000000000ull;

// A NaN compares unequal even to itself, so NaN results and their codes can only be checked by
// their bits.
uint64_t BitsOf(double x) {
    return std::bit_cast<uint64_t>(x);
}

double NaNWithCode(int code) {
    double x = 0;
    ML_NaN(static_cast<int16_t>(code), &x);
    return x;
}

// Every test leaves the thread rounding to nearest.
class Numerics : public ::testing::Test {
  protected:
    void TearDown() override { std::fesetround(FE_TONEAREST); }
};

TEST_F(Numerics, SetRoundReachesTheFloatingPointEnvironment) {
    // The index is the toolbox's own direction number: 0 nearest, 1 upward, 2 downward, 3 toward
    // zero.
    const int modes[] = {FE_TONEAREST, FE_UPWARD, FE_DOWNWARD, FE_TOWARDZERO};
    for (int16_t d = 0; d < 4; ++d) {
        SetRound(d);
        EXPECT_EQ(GetRound(), d);
        EXPECT_EQ(std::fegetround(), modes[d]);
    }
    // Starting from downward shows that a bad value leaves the direction alone; from nearest, a
    // fall back to the default would look the same.
    SetRound(kRoundDownward);
    for (int16_t bad : {int16_t{-1}, int16_t{4}, int16_t{7}, int16_t{INT16_MIN}}) {
        SetRound(bad);
        EXPECT_EQ(GetRound(), kRoundDownward) << bad;
    }
}

TEST_F(Numerics, RIntFollowsTheDirection) {
    struct Case {
        double x;
        double byDirection[4];
    };
    // Nearest sends a tie to the even neighbour, so 2.5 goes to 2 but 3.5 to 4. 1e300 is already
    // whole and must come through unchanged.
    const Case cases[] = {
        {2.5, {2, 3, 2, 2}},
        {3.5, {4, 4, 3, 3}},
        {-2.5, {-2, -2, -3, -2}},
        {-0.2, {-0.0, -0.0, -1, -0.0}},
        {1e300, {1e300, 1e300, 1e300, 1e300}},
    };
    for (const auto& c : cases) {
        for (int16_t d = 0; d < 4; ++d) {
            SetRound(d);
            double out = 0;
            ML_RInt(NumLow(c.x), NumHigh(c.x), &out);
            EXPECT_EQ(out, c.byDirection[d]) << c.x << " direction " << d;
        }
    }
}

TEST_F(Numerics, RandomXIsTheMinimalStandardGenerator) {
    double seed = 1;
    ML_RandomX(&seed);
    EXPECT_EQ(seed, 16807.0);
    // Each step multiplies by 16807 modulo 2^31 - 1, so -1 becomes -16807, which is 2^31 - 1 -
    // 16807 in range. The product before reduction, about 3.6e13, is too big for 32 bits but exact
    // in a double.
    seed = 2147483646;  // -1 modulo 2^31 - 1
    ML_RandomX(&seed);
    EXPECT_EQ(seed, 2147483647.0 - 16807.0);
    // The published check value of the generator: the 10000th value from seed 1.
    seed = 1;
    for (int i = 0; i < 10000; ++i) ML_RandomX(&seed);
    EXPECT_EQ(seed, 1043618065.0);
}

using BinaryCall = void (*)(uint32_t, uint32_t, uint32_t, uint32_t, double*);

double Call(BinaryCall fn, double a, double b) {
    double out = 0;
    fn(NumLow(a), NumHigh(a), NumLow(b), NumHigh(b), &out);
    return out;
}

TEST_F(Numerics, PowersAndFinancialFunctions) {
    struct Case {
        BinaryCall fn;
        const char* name;
        double a, b, expected;
    };
    // Compound is (1 + rate)^periods and Annuity is (1 - (1 + rate)^-periods) / rate: for 0.1 and
    // 2, 1/1.1 + 1/1.21 = 1.7355. At rate 0 that formula would be 0/0, and the expected answer is
    // its limit, the number of periods.
    const Case cases[] = {
        {ML_XpwrY, "XpwrY", 2, 10, 1024},
        {ML_XpwrY, "XpwrY", 9, 0.5, 3},
        {ML_XpwrY, "XpwrY", 0, -1, kInf},
        {ML_Compound, "Compound", 0.05, 10, 1.628894626777442},
        {ML_Compound, "Compound", 0, 1e6, 1},
        {ML_Annuity, "Annuity", 0, 12, 12},
        {ML_Annuity, "Annuity", 0.1, 2, 1.735537190082645},
        {ML_Annuity, "Annuity", 0.01, 360, 97.2183310790645},
    };
    for (const auto& c : cases) {
        const double got = Call(c.fn, c.a, c.b);
        // Infinity minus infinity is NaN, so a distance cannot be measured and equality is needed.
        if (std::isinf(c.expected)) {
            EXPECT_EQ(got, c.expected) << c.name << "(" << c.a << ", " << c.b << ")";
        } else {
            EXPECT_NEAR(got, c.expected, std::fabs(c.expected) * 1e-12)
                << c.name << "(" << c.a << ", " << c.b << ")";
        }
    }
}

TEST_F(Numerics, NaNArgumentsGiveNaNOfCodeZeroAndErrnoIsKept) {
    const double nan7 = NaNWithCode(7);
    for (BinaryCall fn : {ML_XpwrY, ML_Compound, ML_Annuity}) {
        // Code 7 goes in and code 0 must come out: a NaN argument is replaced, not passed through.
        EXPECT_EQ(BitsOf(Call(fn, nan7, 2)), kNaNCode0);
        EXPECT_EQ(BitsOf(Call(fn, 2, nan7)), kNaNCode0);
        EXPECT_EQ(BitsOf(Call(fn, 0, nan7)), kNaNCode0);
    }
    double out = 0;
    ML_RInt(NumLow(nan7), NumHigh(nan7), &out);
    EXPECT_EQ(BitsOf(out), kNaNCode0);
    ML_Log2(NumLow(nan7), NumHigh(nan7), &out);
    EXPECT_EQ(BitsOf(out), kNaNCode0);

    // The C library's pow and log may set errno on domain and range errors; the caller must still
    // find the 0 stored here.
    errno = 0;
    EXPECT_TRUE(std::isnan(Call(ML_XpwrY, -8, 1.0 / 3)));  // domain error
    EXPECT_EQ(Call(ML_XpwrY, 10, 400), kInf);              // range error
    const double minusOne = -1;
    ML_Ln(NumLow(minusOne), NumHigh(minusOne), &out);
    EXPECT_TRUE(std::isnan(out));
    EXPECT_EQ(errno, 0);
}

TEST_F(Numerics, Num2LongintTruncatesAndSaturates) {
    struct Case {
        double x;
        int32_t expected;
    };
    // The fraction goes first, so 2147483647.99 still fits; from 2147483648 on the answer stays at
    // the limit. Converting an out-of-range double or a NaN to an integer is undefined in C++, so
    // those inputs need their own answers, and NaN gets 0.
    const Case cases[] = {
        {3.9, 3},
        {-3.9, -3},
        {-0.0, 0},
        {2147483647.0, INT32_MAX},
        {2147483647.99, INT32_MAX},
        {2147483648.0, INT32_MAX},
        {1e300, INT32_MAX},
        {kInf, INT32_MAX},
        {-2147483648.0, INT32_MIN},
        {-2147483648.99, INT32_MIN},
        {-2147483649.0, INT32_MIN},
        {-kInf, INT32_MIN},
        {std::numeric_limits<double>::quiet_NaN(), 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Num2Longint(NumLow(c.x), NumHigh(c.x)), c.expected) << c.x;
}

TEST_F(Numerics, LogarithmsAndSpecialValues) {
    double out = 0;
    const double eight = 8, e = std::exp(1.0);
    ML_Log2(NumLow(eight), NumHigh(eight), &out);
    EXPECT_EQ(out, 3.0);
    ML_Ln(NumLow(e), NumHigh(e), &out);
    // e is itself rounded, so its logarithm is allowed a few units in the last place; log2 of 8
    // must be exact.
    EXPECT_DOUBLE_EQ(out, 1.0);
    ML_Num2Double(0x54442D18, 0x400921FB, &out);
    EXPECT_EQ(out, 3.141592653589793);
    ML_Infinity(&out);
    EXPECT_EQ(out, kInf);

    struct Case {
        int code;
        uint64_t bits;
    };
    const Case codes[] = {
        {0, kNaNCode0},
        {1, kNaNCode0 | 1ull << kNaNCodeShift},
        {255, kNaNCode0 | 255ull << kNaNCodeShift},
        {256 + 44, kNaNCode0 | 44ull << kNaNCodeShift},  // only the low byte counts
    };
    for (const auto& c : codes) {
        const double nan = NaNWithCode(c.code);
        EXPECT_TRUE(std::isnan(nan));
        EXPECT_EQ(BitsOf(nan), c.bits) << c.code;
        // The code survives a trip through single precision.
        const double viaFloat = static_cast<float>(nan);
        // Single precision keeps only the top 23 of the 52 fraction bits, so the code has to lie
        // in fraction bit 29 or above to survive.
        EXPECT_EQ(BitsOf(viaFloat), c.bits) << c.code;
    }
}

}  // namespace
