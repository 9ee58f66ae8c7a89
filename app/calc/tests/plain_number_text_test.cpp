// Plain number texts read by the short way give the very double the
// general parse and decimal conversion give, and every other text is left
// to the general way; whole numbers are written as their digits.
#include "app/calc/plain_number_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <string>

#include "app/records/value_accessors.h"
#include "engine/intl.h"
#include "toolbox/numerics.h"

namespace {

std::string Pascal(const std::string& s) {
    return std::string(1, char(s.size())) + s;
}

const uint8_t* Bytes(const std::string& p) {
    return reinterpret_cast<const uint8_t*>(p.data());
}

// The general way: the text normalised by the format, then converted.
double General(const std::string& text, uint8_t separator) {
    IntlFormatRec format = SystemFormat();
    format.decimalSeparator = separator;
    format.thousandsSeparator = separator == '.' ? ',' : '.';
    NRec number{};
    const std::string p = Pascal(text);
    Intl_NumStrToNRec(Bytes(p), &number, &format);
    char work[256];
    double value = 0;
    ML_Str2Num(work, number.text, &value);
    return value;
}

void ExpectSameAsGeneral(const std::string& text, uint8_t separator) {
    const std::string p = Pascal(text);
    double value = 0;
    ASSERT_TRUE(ReadPlainNumberText(Bytes(p), separator, &value)) << text;
    const double general = General(text, separator);
    EXPECT_EQ(std::memcmp(&value, &general, sizeof value), 0)
        << text << ": " << value << " against " << general;
}

// Plain texts, then texts left to the general way: exponents, blanks,
// grouping, signs other than a leading minus, a point without digits on
// both sides, 16 digits (leading zeros among them), another separator, and
// a separator that is no point or comma.
TEST(PlainNumberText, ReadsAsTheGeneralWay) {
    const struct {
        const char* text;
        uint8_t separator;
        bool plain;
    } cases[] = {{"12.5", '.', true},
                 {"0", '.', true},
                 {"-0", '.', true},
                 {"-0.000", '.', true},
                 {"0012.500", '.', true},
                 {"999999999999999", '.', true},
                 {"-99999999999999.9", '.', true},
                 {"0.00000000000001", '.', true},
                 {"1234567890.12345", '.', true},
                 {"0.1", '.', true},
                 {"3,25", ',', true},
                 {"-7,0", ',', true},
                 {"", '.', false},
                 {"-", '.', false},
                 {"1e5", '.', false},
                 {"1 000", '.', false},
                 {" 5", '.', false},
                 {"(5)", '.', false},
                 {"+5", '.', false},
                 {"5.", '.', false},
                 {".5", '.', false},
                 {"1.2.3", '.', false},
                 {"--1", '.', false},
                 {"1234567890123456", '.', false},
                 {"0.1234567890123456", '.', false},
                 {"0.000000000000001", '.', false},
                 {"1,5", '.', false},
                 {"12a", '.', false},
                 {"1.5", ',', false},
                 {"1/5", '/', false}};
    for (const auto& c : cases) {
        if (c.plain) {
            ExpectSameAsGeneral(c.text, c.separator);
            continue;
        }
        const std::string p = Pascal(c.text);
        double value = 0;
        EXPECT_FALSE(ReadPlainNumberText(Bytes(p), c.separator, &value)) << c.text;
    }
}

TEST(PlainNumberText, RandomDecimalsReadAsTheGeneralWay) {
    std::mt19937 random(7);
    for (int i = 0; i < 20000; ++i) {
        const int whole = 1 + int(random() % 12), fraction = int(random() % (16 - whole));
        std::string text = random() % 3 == 0 ? "-" : "";
        for (int k = 0; k < whole; ++k) text += char('0' + random() % 10);
        if (fraction > 0) text += '.';
        for (int k = 0; k < fraction; ++k) text += char('0' + random() % 10);
        ExpectSameAsGeneral(text, '.');
    }
}

TEST(PlainNumberText, WholeNumbersWrittenAsTheirDigits) {
    const struct {
        double value;
        const char* text;  // nullptr: left to the general way
    } cases[] = {{0.0, "0"},
                 {-0.0, "0"},
                 {7, "7"},
                 {-42, "-42"},
                 {999999999999999, "999999999999999"},
                 {-999999999999999, "-999999999999999"},
                 {1e15, nullptr},
                 {2.5, nullptr},
                 {-0.5, nullptr},
                 {std::nan(""), nullptr},
                 {HUGE_VAL, nullptr}};
    for (const auto& c : cases) {
        uint8_t text[256] = {};
        const bool plain = WritePlainWholeNumber(c.value, text);
        EXPECT_EQ(plain, c.text != nullptr) << c.value;
        if (plain && c.text) {
            EXPECT_EQ(std::string(text + 1, text + 1 + text[0]), c.text) << c.value;
        }
    }
}

}  // namespace
