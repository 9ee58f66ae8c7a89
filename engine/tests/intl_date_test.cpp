// Date text: parsing (with the test clock's date), formatting and keys.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "engine/intl.h"
#include "intl_test_support.h"
#include "plat/control.h"
#include "qxtest/sandbox.h"

namespace {

using intltest::Bytes;
using intltest::P;
using intltest::S;

using IntlDate = qxtest::Sandbox;
using intltest::SetTestYear;

// Runs the parser on a zeroed record. By default two-digit years go to the 1900s, whatever the
// clock says; passing 0 for use1900 places them by the current year instead.
DRec Parse(const std::string& text, const IntlFormatRec& f, uint8_t use1900 = 1) {
    DRec d{};
    Intl_DateStrToDRec(P(text).data(), &d, &f, use1900);
    return d;
}

// Text that is empty, all zero or refused leaves month, day and year at zero, so those rows differ
// only in their state.
struct ParseCase {
    std::string text;
    int month, day, year;
    uint8_t state;
};

// Both separators must be the same character, though not the format's own, and blanks around the
// text are ignored. A year has one, two or four digits and ends at 3000; without a year the
// clock's is used, but "3/15/" with its dangling separator is refused. Only "0/0/0000" counts as
// all zero. Text carries its length, so a NUL can be a separator. The literals with NULs are split
// because "\01" would be read as a single octal escape.
TEST_F(IntlDate, ParsesTypedText) {
    // The sandbox's clock stands at 2 January 2026.
    const std::vector<ParseCase> cases = {
        {"2/29/1996", 2, 29, 1996, kDateValid},
        {"2/29/1995", 0, 0, 0, kDateInvalid},
        {"12/31/3000", 12, 31, 3000, kDateValid},
        {"1/1/3001", 0, 0, 0, kDateInvalid},
        {"3/15", 3, 15, 2026, kDateYearFilledIn},
        {"3/15/", 0, 0, 0, kDateInvalid},
        {"3-15/95", 0, 0, 0, kDateInvalid},
        {"3.15.95", 3, 15, 1995, kDateValid},
        {"3 15 95", 3, 15, 1995, kDateValid},
        {"  3/15/95  ", 3, 15, 1995, kDateValid},
        {"0/0/0000", 0, 0, 0, kDateAllZero},
        {"0/0/0", 0, 0, 0, kDateInvalid},
        {"0/15/95", 0, 0, 0, kDateInvalid},
        {"", 0, 0, 0, kDateEmpty},
        {"   ", 0, 0, 0, kDateEmpty},
        {"13/1/95", 0, 0, 0, kDateInvalid},
        {"1/32/95", 0, 0, 0, kDateInvalid},
        {"4/31/95", 0, 0, 0, kDateInvalid},
        {"1/1/95/", 0, 0, 0, kDateInvalid},
        {"1/1/95 x", 0, 0, 0, kDateInvalid},
        {"3", 0, 0, 0, kDateInvalid},
        {"abc", 0, 0, 0, kDateInvalid},
        {"1/1/30000", 0, 0, 0, kDateInvalid},
        {"1/1/000", 0, 0, 0, kDateInvalid},
        {"1/1/0001", 1, 1, 1, kDateValid},
        {std::string("\0"
                     "1/1/95",
                     7),
         0, 0, 0, kDateInvalid},
        {std::string("1\0"
                     "1\0"
                     "95",
                     6),
         1, 1, 1995, kDateValid},
    };
    const IntlFormatRec f = intltest::English();
    for (const ParseCase& c : cases) {
        SCOPED_TRACE("text '" + c.text + "'");
        const DRec d = Parse(c.text, f);
        EXPECT_EQ(d.state, c.state);
        EXPECT_EQ(d.month, c.month);
        EXPECT_EQ(d.day, c.day);
        EXPECT_EQ(d.year, c.year);
    }
}

// Four typed digits set longYear and are taken literally: "0095" is the year 95, not 1995. With
// the year left out, the typed separator is still kept and longYear stays 0.
TEST_F(IntlDate, KeepsTheSeparatorAndTheYearsLength) {
    const IntlFormatRec f = intltest::English();
    DRec d = Parse("3.15.95", f);
    EXPECT_EQ(d.separator, '.');
    EXPECT_EQ(d.longYear, 0);
    d = Parse("3/15/0095", f);
    EXPECT_EQ(d.year, 95);
    EXPECT_EQ(d.longYear, 1);
    d = Parse("3/15", f);
    EXPECT_EQ(d.separator, '/');
    EXPECT_EQ(d.longYear, 0);
}

TEST_F(IntlDate, ReadsTheFieldsInTheFormatsOrder) {
    struct Case {
        uint8_t order;
        std::string text;
        int month, day, year;
        uint8_t state;
    };
    // Order 1 puts the day first, also when the year is missing. Order 6 is unknown and refuses
    // any date, but blank text still counts as empty, not invalid.
    const std::vector<Case> cases = {
        {1, "15/3/95", 3, 15, 1995, kDateValid},
        {1, "15/3", 3, 15, 2026, kDateYearFilledIn},
        {2, "1995-3-15", 3, 15, 1995, kDateValid},
        {3, "3/1995/15", 3, 15, 1995, kDateValid},
        {4, "15.1995.3", 3, 15, 1995, kDateValid},
        {5, "1995 15 3", 3, 15, 1995, kDateValid},
        {6, "3/15/95", 0, 0, 0, kDateInvalid},
        {6, "", 0, 0, 0, kDateEmpty},
        {6, "  ", 0, 0, 0, kDateEmpty},
    };
    IntlFormatRec f = intltest::English();
    for (const Case& c : cases) {
        SCOPED_TRACE("order " + std::to_string(c.order) + " text '" + c.text + "'");
        // Only the order changes from case to case; the other fields stay English.
        f.dateOrder = c.order;
        const DRec d = Parse(c.text, f);
        EXPECT_EQ(d.state, c.state);
        EXPECT_EQ(d.month, c.month);
        EXPECT_EQ(d.day, c.day);
        EXPECT_EQ(d.year, c.year);
    }
}

TEST_F(IntlDate, TwoDigitYearsLieNearTheCurrentYear) {
    struct Case {
        int now;
        std::string text;
        int year;
    };
    // The current century is used except around its turn: in years ending 00 to 09, typed 90 to 99
    // go back a century, and in years ending 90 to 99, typed 00 to 09 go forward. So in 2090 "09"
    // is 2109 but "10" is 2010, and in 2026 "99" is 2099.
    const std::vector<Case> cases = {
        {2003, "1/1/05", 2005}, {2003, "1/1/95", 1995}, {2003, "1/1/50", 2050},
        {1995, "1/1/03", 2003}, {1995, "1/1/50", 1950}, {1995, "1/1/89", 1989},
        {2026, "1/1/99", 2099}, {2026, "1/1/5", 2005},  {2009, "1/1/90", 1990},
        {2090, "1/1/09", 2109}, {2090, "1/1/10", 2010},
    };
    const IntlFormatRec f = intltest::English();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.now) + ": '" + c.text + "'");
        // The clock has to be set before parsing, which reads the current year from it.
        SetTestYear(c.now);
        EXPECT_EQ(Parse(c.text, f, 0).year, c.year);
        // With use1900 set, the same text must land in the 1900s whatever the test year.
        const DRec set = Parse(c.text, f, 1);
        EXPECT_GE(set.year, 1900);
        EXPECT_LE(set.year, 1999);
    }
    SetTestYear(2003);
    // The flag applies to typed years only: a missing year comes from the clock, giving 2003 and
    // not 1903.
    const DRec d = Parse("3/15", f, 1);
    EXPECT_EQ(d.year, 2003);
    EXPECT_EQ(d.state, kDateYearFilledIn);
}

TEST(IntlDateFormat, WritesTheFieldsByTheFormat) {
    struct Case {
        DRec date;
        std::string text;
    };
    const IntlFormatRec en = intltest::English();
    // Two digits are written for years of the 1900s unless longYear is set; 1900 itself and years
    // outside that century take four, padded with zeros as in "0005". The date's own separator is
    // ignored as long as the format does not ask to keep it.
    const std::vector<Case> cases = {
        {{3, 15, 1995, kDateValid, 0, 0}, "3/15/95"},
        {{3, 15, 2001, kDateValid, 0, 0}, "3/15/2001"},
        {{1, 1, 1900, kDateValid, 0, 0}, "1/1/1900"},
        {{3, 15, 1995, kDateValid, 1, 0}, "3/15/1995"},
        {{12, 31, 5, kDateValid, 0, 0}, "12/31/0005"},
        {{3, 15, 2026, kDateYearFilledIn, 0, 0}, "3/15/2026"},
        {{0, 0, 0, kDateAllZero, 0, 0}, "0/0/0000"},
        {{0, 0, 0, kDateEmpty, 0, 0}, ""},
        {{0, 0, 0, kDateInvalid, 0, 0}, "?"},
        {{3, 15, 1995, kDateValid, 0, '.'}, "3/15/95"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        unsigned char out[256];
        Intl_DRecToDateStr(&c.date, out, &en);
        EXPECT_EQ(S(out), c.text);
    }
}

TEST(IntlDateFormat, HonoursOrderLeadingZerosAndSeparators) {
    // The one-digit month and day make leading zeros visible, and '-' differs from the format's
    // '/', so a kept separator can be told apart.
    const DRec march5{3, 5, 1995, kDateValid, 0, '-'};
    struct Case {
        // A plain function pointer is enough because the lambdas capture nothing.
        void (*tweak)(IntlFormatRec&);
        std::string text;
    };
    // Each tweak starts from a fresh English record. A zero separator is left out rather than
    // written as a NUL, giving "3595", and an unknown order gives empty text.
    const std::vector<Case> cases = {
        {[](IntlFormatRec& f) { f.monthLeadingZero = f.dayLeadingZero = 1; }, "03/05/95"},
        {[](IntlFormatRec& f) { f.dayLeadingZero = 1; }, "3/05/95"},
        {[](IntlFormatRec& f) { f.keepDateSeparator = 1; }, "3-5-95"},
        {[](IntlFormatRec& f) { f.dateSeparator = 0; }, "3595"},
        {[](IntlFormatRec& f) { f.dateOrder = 1; }, "5/3/95"},
        {[](IntlFormatRec& f) { f.dateOrder = 2; }, "95/3/5"},
        {[](IntlFormatRec& f) { f.dateOrder = 3; }, "3/95/5"},
        {[](IntlFormatRec& f) { f.dateOrder = 4; }, "5/95/3"},
        {[](IntlFormatRec& f) { f.dateOrder = 5; }, "95/5/3"},
        {[](IntlFormatRec& f) { f.dateOrder = 6; }, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        IntlFormatRec f = intltest::English();
        c.tweak(f);
        unsigned char out[256];
        Intl_DRecToDateStr(&march5, out, &f);
        EXPECT_EQ(S(out), c.text);
    }

    // A kept separator needs one in the record.
    IntlFormatRec keep = intltest::English();
    keep.keepDateSeparator = 1;
    // With separator 0 in the date, the format's '/' is used even though keeping is on.
    const DRec plain{3, 5, 1995, kDateValid, 0, 0};
    unsigned char out[256];
    Intl_DRecToDateStr(&plain, out, &keep);
    EXPECT_EQ(S(out), "3/5/95");
}

TEST(IntlDateFormat, LeavesTheOutputAloneForUnknownStates) {
    const IntlFormatRec f = intltest::English();
    const DRec odd{3, 15, 1995, 5, 0, 0};
    unsigned char out[256];
    // Seven bytes are the length byte and the six letters. State 5 matches no known state, so the
    // text put here must survive the call.
    std::memcpy(out, P("before").data(), 7);
    Intl_DRecToDateStr(&odd, out, &f);
    EXPECT_EQ(S(out), "before");
}

TEST(IntlDateFormat, ParsedTextFormatsBack) {
    const IntlFormatRec f = intltest::English();
    // Each text is already in the form the formatter writes. "2/29/1996" keeps its four digits
    // only because the parser set longYear; without it the result would be "2/29/96".
    for (const std::string text : {"3/15/95", "3/15/2001", "12/31/3000", "1/1/1900", "2/29/1996"}) {
        SCOPED_TRACE(text);
        DRec d{};
        Intl_DateStrToDRec(P(text).data(), &d, &f, 1);
        unsigned char out[256];
        Intl_DRecToDateStr(&d, out, &f);
        EXPECT_EQ(S(out), text);
    }
}

TEST(IntlDateKeys, EncodeAndDecode) {
    using V = std::vector<unsigned char>;
    unsigned char key[256];
    // longYear and the separator are set on purpose, to show below that the key does not carry
    // them.
    const DRec d{12, 31, 1995, kDateValid, 1, '/'};
    Intl_DRecToIndex(&d, key);
    // Month 12 is binary 1100. Its top bit goes into the second byte, 95 * 2 + 1 = 191, and the
    // low bits 100 join the day in the third, 4 * 32 + 31 = 159.
    EXPECT_EQ(Bytes(key), (V{19, 95 * 2 + 1, (4 << 5) + 31}));
    DRec back{};
    Intl_IndexToDRec(key, &back);
    EXPECT_EQ(back.month, 12);
    EXPECT_EQ(back.day, 31);
    EXPECT_EQ(back.year, 1995);
    EXPECT_EQ(back.state, kDateValid);
    EXPECT_EQ(back.longYear, 0);
    EXPECT_EQ(back.separator, 0);

    // A year taken from the clock is stored like a typed one, so the key no longer tells them
    // apart.
    const DRec filledIn{3, 15, 2026, kDateYearFilledIn, 0, 0};
    Intl_DRecToIndex(&filledIn, key);
    EXPECT_EQ(key[0], 3);

    // Both states share one key, so an all-zero date cannot be recovered from the index.
    for (uint8_t state : {kDateAllZero, kDateInvalid}) {
        const DRec bad{0, 0, 0, state, 0, 0};
        Intl_DRecToIndex(&bad, key);
        EXPECT_EQ(Bytes(key), (V{0x00, 0x01}));
    }
    const DRec empty{0, 0, 0, kDateEmpty, 0, 0};
    Intl_DRecToIndex(&empty, key);
    EXPECT_EQ(key[0], 0);

    // Only three bytes make a date key. The record still holds 12/31/1995 from the decoding above,
    // so the zero checks prove that a refused key clears it.
    for (const std::string& k :
         {std::string(), std::string("\1\2", 2), std::string("\1\2\3\4", 4)}) {
        Intl_IndexToDRec(P(k).data(), &back);
        EXPECT_EQ(back.state, kDateInvalid);
        EXPECT_EQ(back.month, 0);
        EXPECT_EQ(back.year, 0);
    }
}

TEST(IntlDayNumbers, Edges) {
    struct Case {
        int32_t days;
        int month, day, year;
        uint8_t state;
    };
    // Day 1 is 1 January of year 1. The last valid day is 3000 * 365 plus 727 leap days (750 - 30
    // + 7), which is 1095727; one more is refused, as are zero and negative numbers.
    const std::vector<Case> cases = {
        {0, 0, 0, 0, kDateInvalid},
        {-5, 0, 0, 0, kDateInvalid},
        {1, 1, 1, 1, kDateValid},
        {695056, 1, 1, 1904, kDateValid},
        {1095727, 12, 31, 3000, kDateValid},
        {1095728, 0, 0, 0, kDateInvalid},
        {INT32_MAX, 0, 0, 0, kDateInvalid},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.days);
        DRec d{};
        Intl_DaysToDRec(c.days, &d);
        EXPECT_EQ(d.state, c.state);
        EXPECT_EQ(d.month, c.month);
        EXPECT_EQ(d.day, c.day);
        EXPECT_EQ(d.year, c.year);
    }
}

}  // namespace
