// Numbers, dates and times from text and back: the display text of a
// number (also against Python's decimal over many doubles), typed values
// checked and normalised, and moments as values and texts.
#include "app/calc/value_conversions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "app/records/value_accessors.h"
#include "app_fixture.h"
#include "plat/control.h"
#include "toolbox/numerics.h"

namespace {

std::string Text(const uint8_t* p) {
    return std::string(reinterpret_cast<const char*>(p + 1), p[0]);
}

std::string Shown(double x, uint8_t separator = '.') {
    IntlFormatRec f = SystemFormat();
    f.decimalSeparator = separator;
    uint8_t text[256];
    NumberToText(f, x, text);
    return Text(text);
}

class ValueConversionsTest : public apptest::AppTest {
  protected:
    static void Set(uint8_t* text, const std::string& s) {
        text[0] = uint8_t(s.size());
        std::memcpy(text + 1, s.data(), s.size());
    }
};

TEST(NumberText, PlainDecimalsOfAtMostFifteenDigits) {
    const std::pair<double, const char*> cases[] = {
        {123.45, "123.45"},
        {-0.5, "-.5"},
        {1E20, "100000000000000000000"},
        {0.1 + 0.2, ".3"},
        {0.99999999999999, "1"},
        {1E-12, "0"},
        {1E-11, ".00000000001"},
        {1E250, "?"},
        {1E215, "?"},
        {9.99999999999999E214,
         "999999999999999000000000000000000000000000000000000000000000000000"
         "000000000000000000000000000000000000000000000000000000000000000000"
         "000000000000000000000000000000000000000000000000000000000000000000"
         "00000000000000000"},
        // Rounded, not cut: the double nearest 1.7 lies just below it.
        {1.7, "1.7"},
        {2.675, "2.675"},
        {-1234567.891, "-1234567.891"},
        {123456789012345678.0, "123456789012346000"},
        {0.0, "0"},
        {-0.0, "0"},
        {std::numeric_limits<double>::infinity(), "?"},
        {-std::numeric_limits<double>::infinity(), "?"},
        {std::nan(""), "?"},
    };
    for (const auto& [x, text] : cases) EXPECT_EQ(Shown(x), text) << x;
    EXPECT_EQ(Shown(2.5, ','), "2,5");
    MakeErrorValue();
    EXPECT_TRUE(std::isnan(ErrorValue()));
    EXPECT_EQ(Shown(ErrorValue()), "?");
}

TEST(NumberText, FifteenDigitsRoundHalfAwayFromZero) {
    const Decimal15 d = ToDecimal15(-0.1234567890123456);  // the 16th digit is 6
    EXPECT_TRUE(d.negative);
    EXPECT_EQ(Text(d.digits.data()), "123456789012346");
    EXPECT_EQ(d.exponent, -15);
    const Decimal15 nines = ToDecimal15(9.9999999999999995);  // rounds past 15 nines
    EXPECT_EQ(Text(nines.digits.data()), "100000000000000");
    EXPECT_EQ(nines.exponent, -13);
}

// Our texts of 200,000 doubles against Python's decimal: from 1 up equal
// to the value rounded half up to 15 digits; below 1 those digits cut to
// the places shown; "?" exactly at NaN, infinities and 1E215 up.
TEST_F(ValueConversionsTest, NumberTextsAgreeWithPythonsDecimal) {
    std::vector<double> xs = {1.7,
                              2.675,
                              0.1 + 0.2,
                              0.99999999999999,
                              1E-11,
                              9.9999E-12,
                              1.0000000000000001E-11,
                              1E-12,
                              1E215,
                              std::nextafter(1E215, 0.0),
                              9.999999999999995E214,
                              1E214,
                              0.0,
                              std::nan(""),
                              std::numeric_limits<double>::infinity()};
    for (int k = -14; k <= -8; ++k) xs.push_back(std::pow(10.0, k));
    for (int k = 212; k <= 217; ++k) xs.push_back(std::pow(10.0, k));
    std::mt19937_64 random(66);
    std::uniform_real_distribution<double> exponent(-30.0, 300.0), mantissa(1.0, 10.0);
    while (xs.size() < 200000) {
        const double x = mantissa(random) * std::pow(10.0, std::floor(exponent(random)));
        xs.push_back(xs.size() % 2 ? -x : x);
        // Short decimals too, whose doubles lie next to a rounding tie.
        if (xs.size() % 7 == 0) xs.push_back(std::round(x * 1000) / 1000 / 1000);
    }
    const std::string path = host("numbers.txt");
    {
        std::ofstream out(path);
        char hex[64];
        for (double x : xs) {
            std::snprintf(hex, sizeof hex, "%a", x);
            out << hex << '\t' << Shown(x) << '\n';
        }
    }
    FILE* p =
        popen(("python3 " QX_TEST_SCRIPTS "/number_text_check.py " + path + " 2>&1").c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::string report;
    char line[512];
    while (std::fgets(line, sizeof line, p)) report += line;
    EXPECT_EQ(pclose(p), 0) << report;
    EXPECT_NE(report.find("checked"), std::string::npos) << report;
}

TEST_F(ValueConversionsTest, TextToValues) {
    const IntlFormatRec& f = SystemFormat();
    uint8_t text[256];
    double number = -1;
    Set(text, "");
    EXPECT_FALSE(TextToNumber(text, &number, f));
    EXPECT_EQ(number, 0.0);
    Set(text, "1,234.5");
    EXPECT_TRUE(TextToNumber(text, &number, f));
    EXPECT_EQ(number, 1234.5);
    int32_t days = 0, seconds = 0;
    Set(text, "1/2/1904");
    EXPECT_TRUE(TextToDate(text, &days, f));
    EXPECT_EQ(days, 695057);
    Set(text, "2/30/1997");
    EXPECT_FALSE(TextToDate(text, &days, f));
    Set(text, "1:02:03 PM");
    EXPECT_TRUE(TextToTime(text, &seconds, f));
    EXPECT_EQ(seconds, 13 * 3600 + 2 * 60 + 3);
    Set(text, "lunch");
    EXPECT_FALSE(TextToTime(text, &seconds, f));
}

TEST_F(ValueConversionsTest, TypedValuesAreCheckedAndNormalised) {
    struct Case {
        uint8_t kind;
        const char* typed;
        int16_t error;
        const char* after;
    };
    // The test clock stands on 2 January 2026: a year not typed is 2026's.
    const Case cases[] = {
        {kValueNumber, "12.5", 0, "12.5"},
        {kValueNumber, "12x", kBadNumber, "12x"},
        {kValueNumber, "", 0, ""},
        {kValueDate, "3/15", 0, "3/15/2026"},
        {kValueDate, "0/0/0", kBadDate, "0/0/0"},
        {kValueDate, "13/45/97", kBadDate, "13/45/97"},
        {kValueDate, "", 0, ""},
        {kValueTime, "lunch", kBadTime, "lunch"},
        {kValueTime, "", 0, ""},
        {kValueTime, "8:15", 0, "8:15"},
        {1, "anything", 0, "anything"},
    };
    for (const Case& c : cases) {
        uint8_t text[256];
        Set(text, c.typed);
        EXPECT_EQ(ValidateTypedValue(c.kind, SystemFormat(), text), c.error) << c.typed;
        EXPECT_EQ(Text(text), c.after) << c.typed;
    }
    // In 1997 the year filled in is written with two digits, unless the
    // record asks for four.
    plat::UseTestClock(865166400000LL);  // 1 June 1997, 12:00
    IntlFormatRec f = SystemFormat();
    uint8_t text[256];
    Set(text, "3/15");
    EXPECT_EQ(ValidateTypedValue(kValueDate, f, text), 0);
    EXPECT_EQ(Text(text), "3/15/97");
    f.fourDigitYears = 1;
    Set(text, "3/15");
    EXPECT_EQ(ValidateTypedValue(kValueDate, f, text), 0);
    EXPECT_EQ(Text(text), "3/15/1997");
}

TEST_F(ValueConversionsTest, MomentsAsValuesAndTexts) {
    // 1 January 1904 + 2 days, 13:02:03.
    const uint32_t moment = 2 * 86400 + 13 * 3600 + 2 * 60 + 3;
    int32_t value = 77;
    TimestampToValue(kValueNumber, moment, &value);
    EXPECT_EQ(value, 0);
    TimestampToValue(kValueDate, moment, &value);
    EXPECT_EQ(value, 695056 + 2);
    TimestampToValue(kValueTime, moment, &value);
    EXPECT_EQ(value, 13 * 3600 + 2 * 60 + 3);
    value = 77;
    TimestampToValue(1, moment, &value);
    EXPECT_EQ(value, 77);

    IntlFormatRec f = SystemFormat();
    uint8_t text[256] = {1, 'x'};
    TimestampToText(kValueNumber, moment, f, text);
    EXPECT_EQ(Text(text), "");
    TimestampToText(kValueDate, moment, f, text);
    EXPECT_EQ(Text(text), "1/3/04");
    TimestampToText(kValueTime, moment, f, text);
    EXPECT_EQ(Text(text), "1:02:03 PM");
    f.twelveHourClock = 0;
    TimestampToText(kValueTime, moment, f, text);
    EXPECT_EQ(Text(text), "13:02:03");

    // Now, on the test clock (2 January 2026, 12:00, no offset).
    CurrentDateTimeText(kValueDate, f, text);
    EXPECT_EQ(Text(text), "1/2/2026");
    plat::AdvanceClock(90 * 60 * 1000);
    CurrentDateTimeText(kValueTime, f, text);
    EXPECT_EQ(Text(text), "13:30:00");

    DateTimeRec dt{1997, 1, 2, 23, 4, 5, 5};
    DRec date{};
    DateTimeToDRec(dt, &date, nullptr);
    EXPECT_EQ(date.longYear, 0);
    f.fourDigitYears = 1;
    DateTimeToDRec(dt, &date, &f);
    EXPECT_EQ(date.longYear, 1);
    EXPECT_EQ(date.year, 1997);
    TRec time{};
    DateTimeToTRec(dt, &time, nullptr);
    EXPECT_EQ(time.state, kTime12Hour);
    DateTimeToTRec(dt, &time, &f);
    EXPECT_EQ(time.state, kTime24Hour);
    EXPECT_EQ(time.fieldsGiven, 2);
}

}  // namespace
