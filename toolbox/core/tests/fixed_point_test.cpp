/*
 * Checks the arithmetic on Fixed numbers, 32-bit values with 16 fraction bits, where 0x00010000 is
 * 1.0. Expected results are written as unsigned bit patterns; U makes one from a real value and
 * Bits turns one into a Fixed. Each table sets out one routine's rounding and what it does at the
 * ends of the range. The routines differ in both, so a limit or rounding rule from one table must
 * not be assumed for another.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "toolbox/fixed.h"
#include "toolbox/numerics.h"

namespace {

// A real value's Fixed bit pattern, and a bit pattern as a Fixed.
constexpr uint32_t U(double v) {
    // The value goes through the signed Fixed first because converting a negative double straight
    // to an unsigned type is undefined. U(-1.5) is -98304, or 0xFFFE8000. v must lie within the
    // Fixed range.
    return static_cast<uint32_t>(static_cast<Fixed>(v * 65536.0));
}
constexpr Fixed Bits(uint32_t b) {
    return static_cast<Fixed>(b);
}

TEST(FixedPoint, Long2FixClampsTo32767) {
    struct Case {
        int32_t n;
        uint32_t expected;
    };
    // The clamp is symmetric: -32768 becomes 0x80010000, which is -32767.0, although a Fixed could
    // hold -32768.0.
    const Case cases[] = {
        {0, 0},
        {1, 0x00010000},
        {-1, 0xFFFF0000},
        {32767, 0x7FFF0000},
        {32768, 0x7FFF0000},
        {40000, 0x7FFF0000},
        {INT32_MAX, 0x7FFF0000},
        {-32767, 0x80010000},
        {-32768, 0x80010000},
        {-40000, 0x80010000},
        {INT32_MIN, 0x80010000},
    };
    for (const auto& c : cases) EXPECT_EQ(Long2Fix(c.n), Bits(c.expected)) << c.n;
}

TEST(FixedPoint, Fix2LongAndFixRoundRoundHalvesAwayFromZeroWithin16Bits) {
    struct Case {
        uint32_t a;
        int16_t expected;
    };
    const Case cases[] = {
        {0xFFFE8000, -2},      // -1.5
        {0xFFFEC000, -1},      // -1.25
        {0x00028000, 3},       // 2.5
        {0x00007FFF, 0},       // just under 0.5
        {0x00008000, 1},       // 0.5
        {0xFFFF8000, -1},      // -0.5
        {0xFFFF8001, 0},       // just above -0.5
        {0x7FFF7FFF, 32767},   // just under 32767.5
        {0x7FFF8000, 32767},   // 32767.5 would be 32768: saturates
        {0x7FFFFFFF, 32767},   // the largest Fixed
        {0x80008000, -32768},  // -32767.5
        {0x80000000, -32768},  // the least Fixed
    };
    // Both routines must agree on each row. 0xFFFF8000 is exactly -0.5 and goes to -1, while one
    // step nearer zero goes to 0. Only the top needs saturating, since -32767.5 rounds to -32768
    // and that fits in 16 bits.
    for (const auto& c : cases) {
        EXPECT_EQ(Fix2Long(Bits(c.a)), c.expected) << std::hex << c.a;
        EXPECT_EQ(FixRound(Bits(c.a)), c.expected) << std::hex << c.a;
    }
}

TEST(FixedPoint, FixMulRoundsAndSaturates) {
    struct Case {
        uint32_t a, b, expected;
    };
    // The raw product is divided by 65536 and rounded: 1 * 0x8000 is exactly half a unit and
    // becomes 1, 1 * 0x7FFF becomes 0. The limits are symmetric, so -200 * 200 stops at
    // 0x80000001, not 0x80000000.
    const Case cases[] = {
        {U(1.5), U(2.0), U(3.0)},
        {U(-1.5), U(2.0), U(-3.0)},
        {U(-1.5), U(-2.0), U(3.0)},
        {0x00000001, 0x00008000, 0x00000001},  // half of the last place: away from zero
        {0xFFFFFFFF, 0x00008000, 0xFFFFFFFF},
        {0x00000001, 0x00007FFF, 0x00000000},
        {0x7FFFFFFF, U(1.0), 0x7FFFFFFF},
        {U(200.0), U(200.0), 0x7FFFFFFF},
        {U(-200.0), U(200.0), 0x80000001},
        {0x7FFFFFFF, 0x00010001, 0x7FFFFFFF},  // carry past 2^31 with int*int below 32768
        {0x80000001, 0x00010001, 0x80000001},
        {0x80000000, U(1.0), 0x80000001},  // magnitude 2^31 is out of range
        {0x80000000, 0x80000000, 0x7FFFFFFF},
        {0x80000000, 0x00000000, 0x00000000},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FixMul(Bits(c.a), Bits(c.b)), Bits(c.expected))
            << std::hex << c.a << " * " << c.b;
        // Swapping the factors must change nothing, even in the rounding and saturating rows.
        EXPECT_EQ(FixMul(Bits(c.b), Bits(c.a)), Bits(c.expected))
            << std::hex << c.b << " * " << c.a;
    }
}

TEST(FixedPoint, FixRatioTruncatesAndSaturates) {
    struct Case {
        int16_t a, b;
        uint32_t expected;
    };
    // The fraction is cut toward zero: 65536 / 3 = 21845.33 gives 0x5555, and -1 / 3 gives its
    // negative. Dividing by zero saturates by the sign of a, but 0 / 0 is 0. The lower limit is
    // 0x80000001, so -32768 / 1 saturates.
    const Case cases[] = {
        {1, 3, 0x00005555},
        {-1, 3, 0xFFFFAAAB},
        {1, -3, 0xFFFFAAAB},
        {-1, -3, 0x00005555},
        {7, -2, U(-3.5)},
        {32767, 1, 0x7FFF0000},
        {-32768, 2, 0xC0000000},
        {-32768, -1, 0x7FFFFFFF},
        {-32768, 1, 0x80000001},
        {5, 0, 0x7FFFFFFF},
        {-5, 0, 0x80000001},
        {0, 0, 0},
        {0, -3, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FixRatio(c.a, c.b), Bits(c.expected)) << c.a << " / " << c.b;
}

TEST(FixedPoint, FixDivTruncatesAndSaturates) {
    struct Case {
        uint32_t a, b, expected;
    };
    // Unlike FixRatio, the lower limit here is 0x80000000, so -16384.0 / 0.5 is an exact result. 0
    // / 0 gives the positive limit instead of 0.
    const Case cases[] = {
        {U(1.0), U(3.0), 0x00005555},
        {U(-1.0), U(3.0), 0xFFFFAAAB},  // toward zero, not down
        {U(100.0), U(0.5), U(200.0)},
        {0x80000000, U(1.0), 0x80000000},  // -32768.0 is representable
        {U(-16384.0), U(0.5), 0x80000000},
        {U(16384.0), U(0.5), 0x7FFFFFFF},  // 32768.0 is not
        {0x7FFFFFFF, 0x00000001, 0x7FFFFFFF},
        {0x80000000, 0x00000001, 0x80000000},
        {0x80000000, 0xFFFFFFFF, 0x7FFFFFFF},
        {0x7FFFFFFF, 0xFFFFFFFF, 0x80000000},
        {U(5.0), 0, 0x7FFFFFFF},
        {0, 0, 0x7FFFFFFF},
        {U(-5.0), 0, 0x80000000},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FixDiv(Bits(c.a), Bits(c.b)), Bits(c.expected))
            << std::hex << c.a << " / " << c.b;
}

TEST(FixedPoint, ConversionsWithDoubles) {
    double out = 0;
    // A double holds each 32-bit Fixed exactly, so these comparisons need no tolerance.
    ML_Fix2X(Bits(0xFFFE8000), &out);
    EXPECT_EQ(out, -1.5);
    ML_Fix2X(Bits(0x80000000), &out);
    EXPECT_EQ(out, -32768.0);

    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        double x;
        uint32_t expected;
    };
    // Here halves of the last place round away from zero and the full range is used. 32767.99999 *
    // 65536 is about 2147483647.34, which still rounds to the largest Fixed without saturating. A
    // NaN becomes 0.
    const Case cases[] = {
        {1.5, 0x00018000},
        {-1.5, 0xFFFE8000},
        {0.5 / 65536, 0x00000001},
        {-0.5 / 65536, 0xFFFFFFFF},
        {0.49 / 65536, 0},
        {32767.99999, 0x7FFFFFFF},
        {32768.0, 0x7FFFFFFF},
        {1e300, 0x7FFFFFFF},
        {inf, 0x7FFFFFFF},
        {-32768.0, 0x80000000},
        {-40000.0, 0x80000000},
        {-inf, 0x80000000},
        {std::numeric_limits<double>::quiet_NaN(), 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ML_X2Fix(NumLow(c.x), NumHigh(c.x)), Bits(c.expected)) << c.x;
}

}  // namespace
