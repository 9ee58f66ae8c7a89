// The toolbox glue: numerics, rounding, byte order, settings, the stack's
// room, movies, and the numeric helpers.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <sstream>
#include <string>

#include "app/calc/local_numbers.h"
#include "app/records/value_accessors.h"
#include "app/slots/byte_order.h"
#include "app/support/numerics_calls.h"
#include "app/support/settings_calls.h"
#include "app/support/stack_reserve.h"
#include "app/support/toolbox_calls.h"
#include "app/support/toolbox_context.h"
#include "app_fixture.h"
#include "reference_script.h"

namespace {

using ToolboxGlueTest = apptest::AppTest;

// The first byte is the length and the characters follow it, so a zero byte inside the text is
// kept.
std::string Text(const uint8_t* s) {
    return std::string(reinterpret_cast<const char*>(s + 1), s[0]);
}

TEST_F(ToolboxGlueTest, NumericsAtTheirEdges) {
    EXPECT_EQ(NaNCode(Log2(0)), kNaNBadLog);
    EXPECT_EQ(NaNCode(Log2(-1)), kNaNBadLog);
    EXPECT_EQ(Log2(8), 3);
    EXPECT_EQ(Tan(0), 0);
    EXPECT_EQ(Annuity(0, 12), 12);
    // The low 16 bits hold the fraction: 0x18000 is 98304, and 98304 / 65536 = 1.5.
    EXPECT_EQ(Fix2X(0x18000), 1.5);
    EXPECT_EQ(X2Fix(1.5), 0x18000);
    EXPECT_TRUE(std::isinf(Infinity()));

    double seed = 1;
    // Each result is the next seed: 1 gives 16807, then 282475249, then 1622650073. The products
    // stay well below 2^53, so fmod here is exact and equality can be asked for.
    for (int i = 0; i < 3; ++i) {
        const double expected = std::fmod(seed * 16807, 2147483647);
        EXPECT_EQ(RandomX(&seed), expected);
        EXPECT_EQ(seed, expected);
    }

    ASSERT_TRUE(SetRoundingMode(kRoundDownward));
    // A mode outside 0 to 3 is refused and must leave the earlier mode in force, which the next
    // read of the mode shows.
    EXPECT_FALSE(SetRoundingMode(4));
    EXPECT_FALSE(SetRoundingMode(-1));
    EXPECT_EQ(GetRoundingMode(), kRoundDownward);
    EXPECT_EQ(RoundToLong(2.5), 2);
    EXPECT_EQ(RoundToLong(-2.5), -3);
    // Under round to nearest a tie goes to the even neighbour, so 2.5 falls to 2 while 3.5 rises
    // to 4.
    SetRoundingMode(kRoundToNearest);
    EXPECT_EQ(RoundToLong(2.5), 2);
    EXPECT_EQ(RoundToLong(3.5), 4);
}

// Out of range values stop at the nearest 32-bit limit and NaN becomes 0. The rounded column holds
// only while the mode is to nearest.
TEST_F(ToolboxGlueTest, IntegersOfDoublesTruncateAndSaturate) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        double x;
        int32_t truncated, rounded;  // toward zero; to nearest
    } cases[] = {
        {2.7, 2, 3},
        {-2.7, -2, -3},
        {3.0, 3, 3},
        {1e12, INT32_MAX, INT32_MAX},
        {-1e12, INT32_MIN, INT32_MIN},
        {nan, 0, 0},
        {2147483647.0, INT32_MAX, INT32_MAX},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DoubleToLong(c.x), c.truncated) << c.x;
        EXPECT_EQ(Num2Longint(c.x), c.truncated) << c.x;
        EXPECT_EQ(RoundToLong(c.x), c.rounded) << c.x;
    }
    EXPECT_EQ(TruncateToIntegral(-2.7), -2);
}

TEST_F(ToolboxGlueTest, NumericHelpers) {
    EXPECT_EQ(PowerOfTwo(0), 1);
    EXPECT_EQ(PowerOfTwo(1), 2);
    EXPECT_EQ(PowerOfTwo(3), 8);
    // A negative exponent gives no fraction: -4 is expected to answer 2, not 0.0625.
    EXPECT_EQ(PowerOfTwo(-4), 2);
    EXPECT_EQ(PowerOfTwo(60), std::ldexp(1.0, 60));

    // The length counts one leading byte that is not part of the number. The rest is read high
    // byte first: 1 * 256 + 2 = 258.
    const uint8_t x12[] = {3, 'x', 1, 2};
    EXPECT_EQ(NumberFromKeyBytes(x12), 258);
    const uint8_t one[] = {1, 'x'};
    EXPECT_EQ(NumberFromKeyBytes(one), 0);
    // Six number bytes are the most accepted: all ones make 2^48 - 1, which a double holds
    // exactly. A seventh, in the next case, gives a NaN with a code.
    const uint8_t seven[] = {7, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    EXPECT_EQ(NumberFromKeyBytes(seven), 281474976710655.0);
    const uint8_t eight[] = {8, 0, 1, 2, 3, 4, 5, 6, 7};
    EXPECT_EQ(NaNCode(NumberFromKeyBytes(eight)), kNaNInvalidNumber);

    EXPECT_EQ(SignFromFlag(0), 1);
    EXPECT_EQ(SignFromFlag(-5), -1);
    EXPECT_EQ(LongMax(-1, 3), 3);
    EXPECT_EQ(LongMin(-1, 3), -1);

    // The separator is shared state that both directions use: it is written in "1,50" and read
    // back in "3,25".
    SystemFormat().decimalSeparator = ',';
    uint8_t text[256];
    DoubleToPStrLocal(1.5, 2, text);
    EXPECT_EQ(Text(text), "1,50");
    // Asking for 25 decimals is expected to give the same text as asking for 2.
    DoubleToPStrLocal(1.5, 25, text);
    EXPECT_EQ(Text(text), "1,50");
    const uint8_t local[] = {4, '3', ',', '2', '5'};
    EXPECT_EQ(PStrToDoubleLocal(local), 3.25);
}

TEST_F(ToolboxGlueTest, BytesAndSettings) {
    uint8_t rect[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    SwapRectBytes(rect);
    SwapRectBytes(rect);
    // The escapes are octal, so \10 is the single byte 8. Two swaps must cancel out.
    EXPECT_EQ(std::memcmp(rect, "\1\2\3\4\5\6\7\10", 8), 0);
    uint8_t word[4] = {1, 2, 3, 4};
    SwapLongInPlace(word);
    EXPECT_EQ(std::memcmp(word, "\4\3\2\1", 4), 0);
    uint8_t number[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    SwapDoubleInPlace(number);
    EXPECT_EQ(std::memcmp(number, "\10\7\6\5\4\3\2\1", 8), 0);

    // The buffer starts with a length of 9, so the zero checked below must have been written by
    // the call.
    uint8_t value[256] = {9, 'x'};
    EXPECT_EQ(GetPrefString("Shell", "Missing", "", value), 0);
    EXPECT_EQ(value[0], 0);
    const uint8_t stored[] = {5, 'h', 'e', 'l', 'l', 'o'};
    WritePrefString("Shell", "Greeting", stored);
    EXPECT_EQ(GetPrefString("Shell", "Greeting", "", value), 5);
    EXPECT_EQ(Text(value), "hello");
    char once[16];
    // This read also removes the entry, so the next one finds nothing and returns the
    // one-character default.
    EXPECT_EQ(GetPrefCStringClear("Shell", "Greeting", "", once, sizeof once), 5);
    EXPECT_EQ(GetPrefCString("Shell", "Greeting", "-", once, sizeof once), 1);
    EXPECT_STREQ(once, "-");
    uint8_t folder[256];
    EXPECT_TRUE(GetOrleskFolder(folder));
    EXPECT_GT(folder[0], 0);
}

// Recurses until the budget below a recorded base is spent.
int32_t SpaceAtDepth(int depth) {
    // Being volatile, the array can't be dropped, so each level of the recursion really takes at
    // least 512 bytes of stack.
    volatile char frame[512];
    frame[0] = char(depth);
    // At depth 0 the stored byte is 0 and leaves the sum unchanged.
    if (depth == 0) return StackSpace() + frame[0];
    // The product is zero, so the deepest level's answer comes back up unchanged.
    return SpaceAtDepth(depth - 1) + frame[0] * 0;
}

TEST_F(ToolboxGlueTest, StackSpaceNeverPassesTheRealRoom) {
    RecordStackBase();
    const int32_t top = StackSpace();
    EXPECT_LE(top, 32768);
    // A negative value would turn into a huge size_t here and fail too.
    EXPECT_LE(size_t(top), RemainingStack());
    // Deeper than 64 KB below the base: spent, not a full budget again.
    EXPECT_LT(SpaceAtDepth(2000), 0);
    // A base far above the real stack (as once the stack was 64 KB deep).
    StackBase += 65536 + 100;
    // About 65636 bytes now count as used, and 32768 - 65636 is negative. Cut to 16 bits the
    // difference would be only 100, and the budget would look almost untouched.
    EXPECT_LT(StackSpace(), 0);
}

TEST_F(ToolboxGlueTest, MoviesAndEmptyCalls) {
    // A nonzero result is passed on as it is; the version is compared only after a result of 0.
    EXPECT_EQ(InitMovies(), 1);  // no movie platform installed
    ExitMovies();
    EXPECT_FALSE(RealFont(3, 12));
    // Starting from 7 shows that the stub writes its zero through the pointer.
    int32_t result = 7;
    EXPECT_EQ(ZeroResultStub(1, nullptr, &result), 0);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(NewRoutineProc(&SpaceAtDepth), &SpaceAtDepth);
    int16_t message = -1, count = -1;
    CommandLineText = "";
    CountAppFiles(&message, &count);
    EXPECT_EQ(count, 0);
}

}  // namespace

namespace {

// Sixteen hex digits carry the exact bit pattern, so no decimal rounding comes between the two
// programs; the 17th char is the ending zero.
std::string Bits(double x) {
    char h[17];
    std::snprintf(h, sizeof h, "%016llx",
                  static_cast<unsigned long long>(std::bit_cast<uint64_t>(x)));
    return h;
}

// Random doubles of every magnitude a record holds, with ties and values
// beside integers, through the rounding helpers under each direction and
// through the numerics package's functions, against Python's decimal (the
// exact binary value) and math.
using NumericsReferenceCheck = apptest::AppTest;

// Collects one text line per case and hands them all to the script in one run. An R line holds
// mode, input and three results; an F line holds name, two arguments and result.
TEST_F(NumericsReferenceCheck, RoundingAndFunctionsAgreeWithPython) {
    // The fixed seed repeats the same sequence of engine values, so a failing case comes back on
    // the next run.
    std::mt19937_64 random(78);
    auto any = [&] {
        // The exponent runs from -8 to 31.
        const double magnitude = std::ldexp(1.0, int(random() % 40) - 8);
        // The top 53 bits over 2^53 give a value from 0 up to but not including 1, without
        // rounding.
        const double unit = double(random() >> 11) / double(uint64_t(1) << 53);
        switch (random() % 4) {
            case 0:
                // Halving a whole number gives integers and exact ties: floor(5.3) / 2 = 2.5.
                return std::floor((unit - 0.5) * magnitude * 4) / 2;  // ties
            case 1:
                // One step from an integer toward zero: 3 becomes 2.9999999999999996, which
                // truncates to 2 but rounds to nearest as 3.
                return std::nextafter(std::round((unit - 0.5) * magnitude), 0.0);
            case 2:
                return (unit - 0.5) * 1e11;  // past the 32-bit range
            default:
                return (unit - 0.5) * magnitude;
        }
    };
    std::ostringstream cases;
    for (int i = 0; i < 100000; ++i) {
        const double x = any();
        for (int16_t mode = 0; mode < 4; ++mode) {
            ASSERT_TRUE(SetRoundingMode(mode));
            cases << "R " << mode << ' ' << Bits(x) << ' ' << RoundToLong(x) << ' '
                  << Bits(TruncateToIntegral(x)) << ' ' << DoubleToLong(x) << '\n';
        }
    }
    // The loop above ends in mode 3, so the functions need the mode set back first.
    SetRoundingMode(kRoundToNearest);
    // A rate of at least -0.5 keeps 1 + rate positive, so its powers stay real.
    std::uniform_real_distribution<double> positive(1e-6, 1e6), rate(-0.5, 0.5), power(-30, 30);
    for (int i = 0; i < 2000; ++i) {
        const double x = positive(random), r = rate(random), y = power(random);
        // Log2 takes one argument; the zero fills the second place so that the F lines have equal
        // fields.
        cases << "F Log2 " << Bits(x) << ' ' << Bits(0) << ' ' << Bits(Log2(x)) << '\n';
        cases << "F XpwrY " << Bits(x) << ' ' << Bits(y / 4) << ' ' << Bits(XpwrY(x, y / 4))
              << '\n';
        cases << "F Compound " << Bits(r) << ' ' << Bits(y) << ' ' << Bits(Compound(r, y)) << '\n';
        cases << "F Annuity " << Bits(r) << ' ' << Bits(y) << ' ' << Bits(Annuity(r, y)) << '\n';
    }
    const ReferenceCheck check =
        RunReferenceCheck(QX_TEST_SCRIPTS "/numerics_reference.py", cases.str());
    EXPECT_EQ(check.status, 0) << check.output.substr(0, 2000);
}

}  // namespace
