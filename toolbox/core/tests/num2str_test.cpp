/*
 * Checks Num2Str, which writes a double as length-prefixed decimal text in a fixed or a floating
 * style. Calls go through ToText, which splits the double into two 32-bit halves and returns the
 * text together with the result code; Fixed and Floating keep only the text. Tables pin down
 * rounding, signs and length limits, and a random run then compares both styles with
 * std::to_chars.
 */
#include <gtest/gtest.h>

#include <cfenv>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>

#include "toolbox/numerics.h"

namespace {

const double kInf = std::numeric_limits<double>::infinity();
const double kMax = std::numeric_limits<double>::max();
const double kTiny = std::numeric_limits<double>::denorm_min();

// For finite values the result equals the length of the text; for infinities and NaN it is 1,
// although the text has three characters.
struct Text {
    std::string text;
    int16_t result;
};

Text ToText(uint8_t style, int digits, double x) {
    // One byte past the 256 a Str255 holds, to see nothing is written there.
    unsigned char out[257];
    out[256] = 0xEE;
    const DecForm f{style, static_cast<int16_t>(digits)};
    const int16_t result = Num2Str(f, NumLow(x), NumHigh(x), out);
    EXPECT_EQ(out[256], 0xEE);
    // The length byte out[0] bounds the copy, so the text needs no terminator.
    return {std::string(reinterpret_cast<char*>(out + 1), out[0]), result};
}

std::string Fixed(int digits, double x) {
    return ToText(kFixedDecimal, digits, x).text;
}
std::string Floating(int digits, double x) {
    return ToText(kFloatDecimal, digits, x).text;
}

class Num2StrTest : public ::testing::Test {
  protected:
    // The rounding direction outlives a test, and one left at downward would change the digits the
    // next test expects.
    void TearDown() override { std::fesetround(FE_TONEAREST); }
};

TEST_F(Num2StrTest, FixedStyle) {
    struct Case {
        int digits;
        double x;
        const char* expected;
    };
    // Digits count places after the point, and negative ones round to the left of it: with -2,
    // 1250 drops exactly half a hundred and becomes 1300, and -950 becomes -1000 because the
    // magnitude is rounded. The sign comes from the value being below zero, not from the sign bit:
    // -0.001 keeps its minus when all its digits are zero, while -0.0 has none.
    const Case cases[] = {
        {2, 3.14159, "3.14"},
        {2, -0.5, "-0.50"},
        {0, 2.5, "3"},
        {0, 0.4, "0"},
        {-3, 12.5, "0"},  // below 0: rounded to the left of the point
        {-2, 1234.5, "1200"},
        {-2, 1250.0, "1300"},
        {-2, -950.0, "-1000"},
        {-15, 123456.0, "0"},
        {3, 0.0005, "0.001"},  // exactly 0.000500000000000000010408...
        {2, 0.004, "0.00"},
        {2, 0.125, "0.13"},  // a true half rounds up
        {2, 2.675, "2.67"},  // 2.67499999999999982236431605997495353221893310546875
        {1, 9.96, "10.0"},   // the carry adds a digit
        {2, 999.999, "1000.00"},
        {2, -0.001, "-0.00"},
        {2, -0.0, "0.00"},
        {2, kTiny, "0.00"},
        {5, 0.0000123, "0.00001"},
        {3, 123456789.0, "123456789.000"},
        {20, 0.1, "0.10000000000000000555"},
    };
    for (const auto& c : cases) {
        const Text t = ToText(kFixedDecimal, c.digits, c.x);
        EXPECT_EQ(t.text, c.expected) << c.x << " with " << c.digits;
        EXPECT_EQ(t.result, static_cast<int16_t>(t.text.size()));
    }
}

TEST_F(Num2StrTest, FloatingStyle) {
    struct Case {
        int digits;
        double x;
        const char* expected;
    };
    // Here digits count significant ones, and the first character is a minus or a space, so the
    // sign column is there for zero too. A single digit still gets its point. Rounding 9.96 to two
    // digits carries into a new leading digit, so the exponent goes up: 1.0e+1.
    const Case cases[] = {
        {5, 3.14159, " 3.1416e+0"},
        {3, -0.000123456, "-1.23e-4"},
        {2, 9.96, " 1.0e+1"},
        {1, 5.0, " 5.e+0"},
        {0, 5.0, " 5.e+0"},  // at least one digit
        {3, 0.0, " 0.00e+0"},
        {20, 0.1, " 1.0000000000000000555e-1"},
        {25, 0.1, " 1.0000000000000000555e-1"},  // capped at 20
        {20, -kMax, "-1.7976931348623157081e+308"},
        {5, kTiny, " 4.9407e-324"},  // 4.94065645841246544...e-324
    };
    for (const auto& c : cases) {
        const Text t = ToText(kFloatDecimal, c.digits, c.x);
        EXPECT_EQ(t.text, c.expected) << c.x << " with " << c.digits;
        EXPECT_EQ(t.result, static_cast<int16_t>(t.text.size()));
    }
}

TEST_F(Num2StrTest, InfinityAndNaN) {
    for (uint8_t style : {kFloatDecimal, kFixedDecimal}) {
        struct Case {
            double x;
            const char* expected;
        };
        // Negative infinity gives the same text as positive, without a sign, and the digit count
        // plays no part.
        const Case cases[] = {
            {kInf, "INF"}, {-kInf, "INF"}, {std::numeric_limits<double>::quiet_NaN(), "NAN"}};
        for (const auto& c : cases) {
            const Text t = ToText(style, 2, c.x);
            EXPECT_EQ(t.text, c.expected);
            EXPECT_EQ(t.result, 1);
        }
    }
}

TEST_F(Num2StrTest, DirectionsDecideBetweenRoundingAndCutting) {
    struct Case {
        int16_t direction;
        double x;
        const char* fixed2;
        const char* float3;
    };
    // Downward and toward zero both cut the extra digits. Because the direction applies to the
    // magnitude, upward turns -3.149 into -3.15, away from zero, where ordinary upward rounding
    // would give -3.14. Cutting 9.999 leaves 9.99, while rounding it carries through to 10.00 and,
    // in the floating style, to the next exponent.
    const Case cases[] = {
        {kRoundToNearest, 3.149, "3.15", " 3.15e+0"},
        {kRoundUpward, 3.149, "3.15", " 3.15e+0"},
        {kRoundDownward, 3.149, "3.14", " 3.14e+0"},
        {kRoundTowardZero, 3.149, "3.14", " 3.14e+0"},
        {kRoundUpward, -3.149, "-3.15", "-3.15e+0"},  // digits, not values, are rounded
        {kRoundDownward, -3.149, "-3.14", "-3.14e+0"},
        {kRoundDownward, 9.999, "9.99", " 9.99e+0"},
        {kRoundToNearest, 9.999, "10.00", " 1.00e+1"},
    };
    for (const auto& c : cases) {
        SetRound(c.direction);
        EXPECT_EQ(Fixed(2, c.x), c.fixed2) << c.x << " direction " << c.direction;
        EXPECT_EQ(Floating(3, c.x), c.float3) << c.x << " direction " << c.direction;
    }
}

TEST_F(Num2StrTest, LongestFixedTextsStopAt255Characters) {
    struct Case {
        int digits;
        double x;
    };
    // The limit covers sign, integer digits and point as well: for 1/3, "0." and 253 places make
    // exactly 255, so 254 places must already lose one, and -1/3 has room for only 252.
    const Case cases[] = {
        {253, 1.0 / 3},   {254, 1.0 / 3}, {347, 1.0 / 3},  {32767, 1.0 / 3}, {32767, -1.0 / 3},
        {32767, 2.0 / 3}, {32767, 1e200}, {32767, -1e200}, {32767, 0.0},
    };
    for (const auto& c : cases) {
        const std::string t = Fixed(c.digits, c.x);
        ASSERT_LE(t.size(), 255u) << c.x << " with " << c.digits;
        // The fraction gives way, the integer digits stay whole.
        const auto point = t.find('.');
        const std::string integer = t.substr(0, point);
        char ref[400];
        // Truncating -1/3 gives negative zero, which to_chars writes as "-0", so the reference
        // carries the same sign as the text.
        const auto r =
            std::to_chars(ref, ref + sizeof ref, std::trunc(c.x), std::chars_format::fixed, 0);
        EXPECT_EQ(integer, std::string(ref, r.ptr)) << c.x;
        if (c.digits >= 253) {
            EXPECT_EQ(t.size(), 255u) << c.x;
        }
    }
    // 1/3 = 0.333333333333333314829616256247390992939472198486328125 exactly.
    EXPECT_EQ(Fixed(32767, 1.0 / 3),
              "0.333333333333333314829616256247390992939472198486328125" + std::string(199, '0'));
    EXPECT_EQ(Fixed(32767, -1.0 / 3).substr(0, 5), "-0.33");
    // 2/3 = 0.6666666666666666296..., so the fraction's 17th digit rounds up
    // and the rest is the exact expansion.
    EXPECT_EQ(Fixed(17, 2.0 / 3), "0.66666666666666663");
}

TEST_F(Num2StrTest, IntegersTooLongForTheFixedStyleComeOutFloating) {
    // 2e254 has 255 integer digits: it fits alone, not with a minus sign.
    char ref[300];
    const auto r = std::to_chars(ref, ref + sizeof ref, 2e254, std::chars_format::fixed, 0);
    ASSERT_EQ(r.ptr - ref, 255);
    // The 255 digits take all the room, so the two requested places and the point are dropped.
    EXPECT_EQ(Fixed(2, 2e254), std::string(ref, r.ptr));
    // The minus would make 256 characters. The text then changes to the floating style with 20
    // significant digits, not the 2 asked for.
    EXPECT_EQ(Fixed(2, -2e254), "-1.9999999999999998727e+254");
    EXPECT_EQ(Fixed(2, -1e254).size(), 255u);  // 9.99...e253: 254 digits and the sign
    EXPECT_EQ(Fixed(2, kMax), " 1.7976931348623157081e+308");
}

// True when the exact expansion, cut before index `cut`, drops exactly one
// half: a 5 followed by nothing but zeros.
bool DropsAHalf(const std::string& exact, size_t cut) {
    // An index past the end drops nothing, so it is no half. For 2.5 cut at index 2 the dropped
    // part is a lone 5, which counts; 2.675 is stored as 2.67499..., so a cut at index 4 meets a 4
    // and does not.
    if (cut >= exact.size() || exact[cut] != '5') return false;
    // Stopping at 'e' keeps the exponent of a scientific text out of the search for nonzero
    // digits.
    for (size_t i = cut + 1; i < exact.size() && exact[i] != 'e'; ++i)
        if (exact[i] != '0') return false;
    return true;
}

std::string Chars(double x, std::chars_format format, int precision) {
    // Room for the longest request: 1100 places after the point and at most 22 integer digits,
    // since the values stay below 2^71.
    char buf[1200];
    const auto r = std::to_chars(buf, buf + sizeof buf, x, format, precision);
    return std::string(buf, r.ptr);
}

// Against the standard library's exact formatting: away from exact halves,
// rounding half up on the exact digits is correct rounding.
TEST_F(Num2StrTest, AgreesWithToCharsAwayFromHalves) {
    // The fixed seed makes a failing case come back on the next run.
    std::mt19937_64 gen(20240611);
    std::uniform_int_distribution<uint64_t> mantissa(0, (1ull << 52) - 1);
    // The exponent is the biased field, giving magnitudes from 2^-70 to just under 2^71. Their
    // lowest bit is at least 2^-122, so 122 places hold the exact expansion and the 1100 asked for
    // below cut nothing off.
    std::uniform_int_distribution<int> exponent(1023 - 70, 1023 + 70), digits(0, 20);
    int compared = 0;
    for (int i = 0; i < 10000; ++i) {
        const uint64_t sign = (i & 1) ? 1ull << 63 : 0;
        const double x = std::bit_cast<double>(sign | static_cast<uint64_t>(exponent(gen)) << 52 |
                                               mantissa(gen));
        const int d = digits(gen);
        const std::string exactFixed = Chars(std::fabs(x), std::chars_format::fixed, 1100);
        if (!DropsAHalf(exactFixed, exactFixed.find('.') + 1 + d)) {
            ASSERT_EQ(Fixed(d, x), Chars(x, std::chars_format::fixed, d)) << x << " with " << d;
            ++compared;
        }

        // The floating style writes at least one digit, so a count of 0 is compared as 1.
        const int n = d == 0 ? 1 : d;
        // In d.ddd form the point takes one index, so the first dropped digit after n significant
        // ones is at n + 1. The absolute value keeps a minus from shifting that.
        if (DropsAHalf(Chars(std::fabs(x), std::chars_format::scientific, 800), n + 1)) continue;
        std::string expected = Chars(x, std::chars_format::scientific, n - 1);
        const auto e = expected.find('e');
        int exp10 = 0;
        // from_chars accepts a minus but not a plus, so a plus is skipped. Reading the exponent as
        // a number also removes its padding: "1.23e-04" is rebuilt as " 1.23e-4".
        std::from_chars(expected.data() + e + (expected[e + 1] == '+' ? 2 : 1),
                        expected.data() + expected.size(), exp10);
        expected.resize(e);
        if (n == 1) expected += '.';
        if (x > 0) expected.insert(0, " ");
        expected += exp10 < 0 ? "e-" : "e+";
        expected += std::to_string(std::abs(exp10));
        ASSERT_EQ(Floating(n, x), expected) << x << " with " << n;
    }
    // Skipped halves must stay rare, or the loop could pass while comparing almost nothing.
    EXPECT_GT(compared, 9500);
}

}  // namespace
