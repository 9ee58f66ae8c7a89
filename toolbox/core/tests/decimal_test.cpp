/*
 * Checks conversion between doubles, decimal records and text. A Decimal holds a sign, a
 * length-prefixed run of digits and a power of ten, so its value is digits * 10^exp. Sig,
 * MakeDecimal, FromDecimal and FromText turn records and Pascal strings into ordinary values for
 * the tables. Num2Dec and ML_Dec2Num are tested apart and then as a round trip, and ML_Str2Num
 * last.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <string>

#include "toolbox/numerics.h"

namespace {

const double kInf = std::numeric_limits<double>::infinity();
const double kNaN = std::numeric_limits<double>::quiet_NaN();

std::string Sig(const Decimal& d) {
    return std::string(reinterpret_cast<const char*>(d.sig + 1), d.sig[0]);
}

Decimal MakeDecimal(uint8_t sgn, int16_t exp, const std::string& sig) {
    Decimal d{};
    d.sgn = sgn;
    d.exp = exp;
    // The length byte records the full size even when the copy below stops at kSigDigLen digits.
    d.sig[0] = static_cast<unsigned char>(sig.size());
    std::memcpy(d.sig + 1, sig.data(), std::min<size_t>(sig.size(), kSigDigLen));
    return d;
}

double FromDecimal(const Decimal& d) {
    double out = -1;
    ML_Dec2Num(&d, &out);
    return out;
}

TEST(Num2Dec, FloatingStyleCutsTheExactDigits) {
    struct Case {
        int digits;
        double x;
        uint8_t sgn;
        const char* sig;
        int16_t exp;
    };
    // The exponent belongs to the last digit kept: 3.14159 cut to five digits is 31415 * 10^-4.
    // Zero follows the same pattern, with three digits giving "000" and -2. The 0.1 case shows the
    // digits of the exact binary value, not of the shortest text.
    const Case cases[] = {
        {5, 3.14159, 0, "31415", -4},
        {8, -1234.5, 1, "12345000", -4},
        {3, 0.0, 0, "000", -2},
        {3, 2.0 / 3, 0, "666", -3},                 // cut, not rounded
        {0, 7.0, 0, "7", 0},                        // at least one digit
        {30, 0.1, 0, "10000000000000000555", -20},  // at most 20
        {4, 1e300, 0, "1000", 297},
        {2, -kInf, 1, "INF", 0},
        {2, kInf, 0, "INF", 0},
        {2, kNaN, 0, "NAN", 0},
    };
    for (const auto& c : cases) {
        Decimal d{};
        EXPECT_EQ(Num2Dec(DecForm{kFloatDecimal, static_cast<int16_t>(c.digits)}, NumLow(c.x),
                          NumHigh(c.x), &d),
                  0);
        EXPECT_EQ(d.sgn, c.sgn) << c.x;
        EXPECT_EQ(Sig(d), c.sig) << c.x;
        EXPECT_EQ(d.exp, c.exp) << c.x;
    }
}

TEST(Num2Dec, OtherStylesAreRefusedWithTheStyleByte) {
    // The preset 42 and "9" show that a refused call leaves the record as it was.
    Decimal d = MakeDecimal(0, 42, "9");
    const double x = 2.5;
    EXPECT_EQ(Num2Dec(DecForm{kFixedDecimal, 2}, NumLow(x), NumHigh(x), &d), 1);
    EXPECT_EQ(Num2Dec(DecForm{7, 2}, NumLow(x), NumHigh(x), &d), 7);
    EXPECT_EQ(d.exp, 42);
    EXPECT_EQ(Sig(d), "9");
}

TEST(Dec2Num, ReadsSignificandAndExponent) {
    struct Case {
        Decimal d;
        double expected;
    };
    // Exponents of 400 and -400 go past a double's range and must end in infinity and zero. Zeros
    // of either sign compare equal, so the sign of a zero result is left open.
    const Case cases[] = {
        {MakeDecimal(0, -4, "31415"), 3.1415},
        {MakeDecimal(1, 2, "15"), -1500},
        {MakeDecimal(3, 0, "1"), -1},  // only bit 0 is the sign
        {MakeDecimal(2, 0, "1"), 1},
        {MakeDecimal(1, 5, "0123"), 0},  // a leading zero means zero
        {MakeDecimal(0, 5, ""), 0},
        {MakeDecimal(0, 400, "1"), kInf},
        {MakeDecimal(1, 0, "INF"), -kInf},
        {MakeDecimal(0, -400, "1"), 0},
    };
    for (const auto& c : cases) EXPECT_EQ(FromDecimal(c.d), c.expected) << Sig(c.d);
    // A NaN is unequal even to itself, so it cannot go in the table.
    EXPECT_TRUE(std::isnan(FromDecimal(MakeDecimal(0, 0, "NAN"))));
}

TEST(Dec2Num, ALengthByteBeyondTheRecordReadsOnly20Digits) {
    Decimal d = MakeDecimal(0, -19, "12345678901234567890");
    // The record has room for 20 digits only; believing the 255 would read past its end.
    d.sig[0] = 255;
    EXPECT_EQ(FromDecimal(d), 1.2345678901234567890);
}

TEST(Dec2Num, TwentyDigitsRoundTrip) {
    const double values[] = {0.1,
                             -2.0 / 3,
                             1e-300,
                             std::numeric_limits<double>::denorm_min(),
                             -std::numeric_limits<double>::max(),
                             123456789.125,
                             6.02214076e23};
    // 17 correctly rounded digits are enough to identify a double. Cutting at 20 leaves an error
    // far smaller than half the gap between neighbouring doubles, so each value must come back
    // exactly.
    for (double x : values) {
        Decimal d{};
        Num2Dec(DecForm{kFloatDecimal, kSigDigLen}, NumLow(x), NumHigh(x), &d);
        EXPECT_EQ(FromDecimal(d), x) << Sig(d) << "e" << d.exp;
    }
}

double FromText(const std::string& text) {
    unsigned char s[256];
    s[0] = static_cast<unsigned char>(text.size());
    std::memcpy(s + 1, text.data(), text.size());
    // Exactly the 256 bytes the work buffer must hold, on the heap so that an
    // overrun is caught.
    auto work = std::make_unique<char[]>(256);
    double out = -1;
    ML_Str2Num(work.get(), s, &out);
    return out;
}

TEST(Str2Num, ReadsTextAsACNumber) {
    struct Case {
        std::string text;
        double expected;
    };
    const Case cases[] = {
        {"3.5", 3.5},
        {" -2e3", -2000},
        {"+.25x", 0.25},
        {"", 0},
        {"abc", 0},
        {"1e999", kInf},
        {"-1e999", -kInf},
        {"INF", kInf},
        {"Ignored", kInf},
        {"inf", kInf},
        {"1" + std::string(254, '0'), 1e254},
    };
    // strtod sets errno to ERANGE on "1e999"; ML_Str2Num must keep that from its caller.
    errno = 0;
    for (const auto& c : cases) EXPECT_EQ(FromText(c.text), c.expected) << c.text;
    EXPECT_EQ(errno, 0);
    // Comparing bits pins down the sign and the empty payload of the quiet NaN, which a comparison
    // of values cannot do.
    EXPECT_EQ(std::bit_cast<uint64_t>(FromText("Nothing")), 0x7FF8000000000000ull);
}

}  // namespace
