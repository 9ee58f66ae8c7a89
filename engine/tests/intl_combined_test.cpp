// The combined calls by value kind, and the stored form of the format record.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "engine/intl.h"
#include "intl_test_support.h"
#include "qxtest/sandbox.h"

namespace {

using intltest::Bytes;
using intltest::P;
using intltest::S;
using V = std::vector<unsigned char>;

// Holds the two format records the conversions run between: values are typed in the English one
// and shown or rewritten in the continental one. Google Test builds a new fixture object for each
// test, so changing a record in one test cannot reach the next.
class IntlCombined : public qxtest::Sandbox {
  protected:
    IntlFormatRec en_ = intltest::English();
    IntlFormatRec co_ = intltest::Continental();
};

TEST_F(IntlCombined, StrToIndex) {
    struct Case {
        uint8_t kind;
        std::string text;
        V key;
    };
    // A date key is three bytes: century, year within it times two plus the month's top bit, then
    // the month's low three bits above the five bits of the day. For 3/15/95 that is 19, 95 * 2 +
    // 0 = 190 and 3 * 32 + 15 = 111. Empty text gives an empty key, while unreadable text, an
    // all-zero date or a kind with no index form gives 00 01.
    const std::vector<Case> cases = {
        {kIntlNumber, "5", {0x81, 0x60}},
        {kIntlNumber, "", {}},
        {kIntlNumber, std::string("\0", 1), {0x00, 0x01}},
        {kIntlDate, "3/15/95", {19, 190, (3 << 5) + 15}},
        {kIntlDate, "3/15", {20, 52, (3 << 5) + 15}},
        {kIntlDate, "", {}},
        {kIntlDate, "0/0/0000", {0x00, 0x01}},
        {kIntlDate, "2/30/95", {0x00, 0x01}},
        {kIntlTime, "0:00:01", {0x80, 0x00, 0x00, 0x01}},
        {kIntlTime, "", {}},
        {kIntlTime, "x", {0x00, 0x01}},
        {1, "5", {0x00, 0x01}},
        {9, "5", {0x00, 0x01}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.kind) + " '" + c.text + "'");
        unsigned char key[256];
        Intl_StrToIndex(c.kind, P(c.text).data(), &en_, key);
        EXPECT_EQ(Bytes(key), c.key);
    }
}

TEST_F(IntlCombined, IndexToStrFormatsTheDecodedValue) {
    struct Case {
        uint8_t kind;
        std::string typed;
        std::string shown;
    };
    // The key keeps the value, not the way it was typed: separators, trailing zeros and a
    // written-out 1995 are gone, so that year comes back with two digits.
    const std::vector<Case> cases = {
        {kIntlNumber, "-1,234.50", "-1234,5"}, {kIntlNumber, "(12)", "-12"},
        {kIntlDate, "3/15/1995", "15.3.95"},   {kIntlDate, "3/15/2001", "15.3.2001"},
        {kIntlTime, "1:30 PM", "13:30:00"},    {kIntlTime, "-0:00:01", "-0:00:01"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        unsigned char key[256];
        unsigned char text[256];
        Intl_StrToIndex(c.kind, P(c.typed).data(), &en_, key);
        Intl_IndexToStr(c.kind, key, &co_, text);
        EXPECT_EQ(S(text), c.shown);
    }

    unsigned char text[256];
    // Neither an empty date key nor the invalid key holds a value, so both show as "?". A kind
    // without its own format hands the key back as text.
    Intl_IndexToStr(kIntlDate, P("").data(), &en_, text);
    EXPECT_EQ(S(text), "?");
    Intl_IndexToStr(kIntlNumber, P(std::string("\0\1", 2)).data(), &en_, text);
    EXPECT_EQ(S(text), "?");
    Intl_IndexToStr(1, P("any key").data(), &en_, text);
    EXPECT_EQ(S(text), "any key");
}

TEST_F(IntlCombined, StrToInt) {
    struct Case {
        uint8_t kind;
        std::string text;
        int32_t value;
    };
    // Fractions are cut toward zero and numbers too large stop at the int32_t limits. Dates
    // without a value give -365, below day 1; times without one give -32767 * 3600 = -117961200.
    // Kinds 1 and 9 are read as numbers.
    const std::vector<Case> cases = {
        {kIntlNumber, "1,234.9", 1234},
        {kIntlNumber, "-12.5", -12},
        {kIntlNumber, ".5", 0},
        {kIntlNumber, "", 0},
        {kIntlNumber, "Yes", 1},
        {kIntlNumber, "12abc", 12},
        {kIntlNumber, "2147483647", INT32_MAX},
        {kIntlNumber, "99999999999999999999", INT32_MAX},
        {kIntlNumber, "-99999999999999999999", INT32_MIN},
        {kIntlDate, "1/1/1904", 695056},
        {kIntlDate, "1/2/1904", 695057},
        {kIntlDate, "", -365},
        {kIntlDate, "2/30/95", -365},
        {kIntlDate, "0/0/0000", -365},
        {kIntlTime, "1:30", 5400},
        {kIntlTime, "-0:00:01", -1},
        {kIntlTime, "", -117961200},
        {kIntlTime, "x", -117961200},
        {1, "42.7", 42},
        {9, "-3", -3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.kind) + " '" + c.text + "'");
        // No case expects 12345, so a call that leaves the result unwritten fails.
        int32_t v = 12345;
        Intl_StrToInt(c.kind, P(c.text).data(), &en_, &v);
        EXPECT_EQ(v, c.value);
    }
}

TEST_F(IntlCombined, IntToStr) {
    struct Case {
        uint8_t kind;
        int32_t value;
        std::string text;
    };
    // Day 695056 falls in 1904 and gets a short year; 96 years on, 730120 is in 2000 and needs all
    // four digits. Day 0 lies before the first valid day.
    const std::vector<Case> cases = {
        {kIntlNumber, -42, "-42"},     {kIntlNumber, INT32_MIN, "-2147483648"},
        {kIntlDate, 695056, "1/1/04"}, {kIntlDate, 730120, "1/1/2000"},
        {kIntlDate, 1, "1/1/0001"},    {kIntlDate, 0, "?"},
        {kIntlTime, 5400, "1:30:00"},  {kIntlTime, -1, "-0:00:01"},
        {kIntlTime, INT32_MIN, "?"},   {7, 12, "12"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.kind) + " " + std::to_string(c.value));
        unsigned char text[256];
        Intl_IntToStr(c.kind, c.value, &en_, text);
        EXPECT_EQ(S(text), c.text);
    }
}

TEST_F(IntlCombined, XlatStringRewritesForAnotherFormat) {
    struct Case {
        uint8_t kind;
        std::string from;
        std::string to;
    };
    // An unreadable number stays as typed, but an unreadable date turns into "?". Times gain no
    // seconds that were not typed.
    const std::vector<Case> cases = {
        {kIntlNumber, "1,234.5", "1 234,5"},
        {kIntlNumber, "abc", "abc"},
        {kIntlDate, "3/15/95", "15.3.95"},
        {kIntlDate, "2/30/95", "?"},
        {kIntlDate, "", ""},
        {kIntlTime, "1:30 PM", "13:30 h"},
        {kIntlTime, "1:30", "1:30"},
        {1, "3/15/95", "3/15/95"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.from);
        intltest::PStr text = P(c.from);
        // The same buffer is input and output, so each case needs its own copy.
        Intl_XlatString(c.kind, &en_, &co_, text.data());
        EXPECT_EQ(S(text.data()), c.to);
    }
}

TEST(IntlFormatRecord, StoredFormRoundTrips) {
    const IntlFormatRec f = intltest::Continental();
    uint8_t stored[64] = {};
    ASSERT_EQ(WriteIntlFormatRec(&f, stored), kIntlFormatBytes);
    // The length byte does not count itself: 49 means offsets 1 to 49 follow.
    EXPECT_EQ(stored[0], 49);
    EXPECT_EQ(stored[3], ' ');
    EXPECT_EQ(stored[4], ',');
    EXPECT_EQ(stored[20], 2);  // 24-hour suffix " h"
    EXPECT_EQ(stored[21], ' ');
    EXPECT_EQ(stored[22], 'h');
    EXPECT_EQ(stored[38], 4);
    EXPECT_EQ(stored[39], 'J');

    IntlFormatRec back{};
    ReadIntlFormatRec(stored, sizeof stored, &back);
    uint8_t again[64] = {};
    WriteIntlFormatRec(&back, again);
    // Both buffers start zeroed, so comparing all 64 bytes also shows that the two writes touched
    // the same range.
    EXPECT_EQ(0, std::memcmp(stored, again, sizeof stored));
}

TEST(IntlFormatRecord, ShortAndTruncatedRecordsUseTheDefaultLetters) {
    IntlFormatRec f = intltest::Continental();
    uint8_t stored[64] = {};
    WriteIntlFormatRec(&f, stored);
    stored[0] = 37;  // an older record: no letter fields

    IntlFormatRec old{};
    // Length 37 ends the record at offset 37, just before the letter fields that start at 38.
    ReadIntlFormatRec(stored, 38, &old);
    EXPECT_EQ(old.length, 37);
    EXPECT_EQ(old.trueLetters[0], 0);
    EXPECT_EQ(old.decimalSeparator, ',');

    // Fewer bytes than the length byte claims: only what is there is read.
    stored[0] = 49;
    IntlFormatRec cut{};
    ReadIntlFormatRec(stored, 20, &cut);
    // Twenty bytes hold the length byte and 19 more, so the length is lowered to 19 and the suffix
    // at offset 20 stays empty.
    EXPECT_EQ(cut.length, 19);
    EXPECT_EQ(cut.hour24Suffix[0], 0);

    NRec n{};
    // The old record has no letters of its own, yet "y" still reads as yes and becomes "1"; the
    // state tells that the text was not a plain number.
    Intl_NumStrToNRec(P("y").data(), &n, &old);
    EXPECT_EQ(S(n.text), "1");
    EXPECT_EQ(n.state, kNumUnclean);
}

}  // namespace
