// Time text: parsing, formatting, second counts and keys.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/intl.h"
#include "intl_test_support.h"

namespace {

using intltest::Bytes;
using intltest::P;
using intltest::S;

// `fields` counts the separators passed: 0 for hours alone, 1 with minutes, 2 with seconds. It is
// also 2 whenever there is no time, together with kNoHours.
struct ParseCase {
    std::string text;
    int hours, minutes, seconds;
    uint8_t state;
    uint8_t fields;
};

TEST(IntlTime, ParsesTypedText) {
    // With a suffix, 12 AM is hour 0 and 12 PM stays 12, while a sign or an hour above 12 is
    // refused. Without one, hours run to 32766 and excess minutes or seconds carry: "1:02:75" is
    // 1:03:15. A leading NUL is invalid, but one further in reads as a blank. "\0" stands apart
    // from "1:30" because joined they would read as the octal escape \01.
    const std::vector<ParseCase> cases = {
        {"12 AM", 0, 0, 0, kTime12Hour, 0},
        {"12 PM", 12, 0, 0, kTime12Hour, 0},
        {"13 PM", kNoHours, 0, 0, kTimeInvalid, 2},
        {"-1:30", -1, -30, 0, kTimeValid, 1},
        {"1:75", 2, 15, 0, kTimeValid, 1},
        {"1:30:45", 1, 30, 45, kTimeValid, 2},
        {"1:02:75", 1, 3, 15, kTimeValid, 2},
        {" 1 : 30 ", 1, 30, 0, kTimeValid, 1},
        {"1:30 pm", 13, 30, 0, kTime12Hour, 1},
        {"1:30PM", 13, 30, 0, kTime12Hour, 1},
        {"11:59 am", 11, 59, 0, kTime12Hour, 1},
        {"0 pm", 12, 0, 0, kTime12Hour, 0},
        {"abc", kNoHours, 0, 0, kTimeInvalid, 2},
        {"   ", kNoHours, 0, 0, kTimeEmpty, 2},
        {"", kNoHours, 0, 0, kTimeEmpty, 2},
        {"1:", kNoHours, 0, 0, kTimeInvalid, 2},
        {"1:2:", kNoHours, 0, 0, kTimeInvalid, 2},
        {"1:2:3:4", kNoHours, 0, 0, kTimeInvalid, 2},
        {"1:30 XM", kNoHours, 0, 0, kTimeInvalid, 2},
        {"1:30 A", kNoHours, 0, 0, kTimeInvalid, 2},
        {"-1 PM", kNoHours, 0, 0, kTimeInvalid, 2},
        {"32766", 32766, 0, 0, kTimeValid, 0},
        {"32767", kNoHours, 0, 0, kTimeInvalid, 2},
        {"99999999999999999999999", kNoHours, 0, 0, kTimeInvalid, 2},
        // Minutes carried into the hours must not push them past the limit.
        {"32766:60", kNoHours, 0, 0, kTimeInvalid, 2},
        {"0:99999999999999999999", kNoHours, 0, 0, kTimeInvalid, 2},
        {std::string("\0"
                     "1:30",
                     5),
         kNoHours, 0, 0, kTimeInvalid, 2},
        {std::string("1\0"
                     ":30",
                     5),
         1, 30, 0, kTimeValid, 1},
    };
    const IntlFormatRec f = intltest::English();
    for (const ParseCase& c : cases) {
        SCOPED_TRACE("text '" + c.text + "'");
        TRec t{};
        Intl_TimeStrToTRec(P(c.text).data(), &t, &f);
        EXPECT_EQ(t.state, c.state);
        EXPECT_EQ(t.hours, c.hours);
        EXPECT_EQ(t.minutes, c.minutes);
        EXPECT_EQ(t.seconds, c.seconds);
        EXPECT_EQ(t.fieldsGiven, c.fields);
    }
}

TEST(IntlTime, Parses24HourSuffix) {
    const IntlFormatRec f = intltest::Continental();
    struct Case {
        std::string text;
        int hours;
        uint8_t state;
    };
    // The blank and the case of the suffix do not matter, but text beyond it does, as "1 hh"
    // shows. AM and PM are still read here, because Continental keeps the English suffixes.
    const std::vector<Case> cases = {
        {"13:05 h", 13, kTime24Hour},     {"13:05H", 13, kTime24Hour}, {"23 h", 23, kTime24Hour},
        {"24 h", kNoHours, kTimeInvalid}, {"13:05", 13, kTimeValid},   {"1 PM", 13, kTime12Hour},
        {"1 hh", kNoHours, kTimeInvalid},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        TRec t{};
        Intl_TimeStrToTRec(P(c.text).data(), &t, &f);
        EXPECT_EQ(t.hours, c.hours);
        EXPECT_EQ(t.state, c.state);
    }
}

TEST(IntlTime, Formats) {
    struct Case {
        TRec time;
        bool continental;
        std::string text;
    };
    // The state decides whether a suffix is written, and the format decides which clock: a
    // kTime24Hour record reads "9:05:07 AM" in English, and a kTime12Hour one "09:05 h" in
    // Continental. A plain kTimeValid time gets neither suffix nor leading zero. fieldsGiven sets
    // how many fields appear, and 75 minutes carry into the hour.
    const std::vector<Case> cases = {
        {{1, 30, 0, kTimeValid, 1}, false, "1:30"},
        {{-1, -30, 0, kTimeValid, 1}, false, "-1:30"},
        {{1, 2, 3, kTimeValid, 2}, false, "1:02:03"},
        {{1, 75, 0, kTimeValid, 1}, false, "2:15"},
        {{100, 0, 0, kTimeValid, 0}, false, "100"},
        {{0, 0, 0, kTime12Hour, 1}, false, "12:00 AM"},
        {{13, 5, 0, kTime12Hour, 1}, false, "1:05 PM"},
        {{12, 0, 0, kTime12Hour, 0}, false, "12 PM"},
        {{9, 5, 7, kTime24Hour, 2}, false, "9:05:07 AM"},
        {{13, 5, 0, kTime24Hour, 1}, true, "13:05 h"},
        {{9, 5, 0, kTime12Hour, 1}, true, "09:05 h"},
        {{9, 5, 0, kTimeValid, 1}, true, "9:05"},
        {{kNoHours, 0, 0, kTimeEmpty, 2}, false, ""},
        {{kNoHours, 0, 0, kTimeInvalid, 2}, false, "?"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const IntlFormatRec f = c.continental ? intltest::Continental() : intltest::English();
        unsigned char out[256];
        Intl_TRecToTimeStr(&c.time, out, &f);
        EXPECT_EQ(S(out), c.text);
    }

    IntlFormatRec leading = intltest::English();
    leading.hourLeadingZero = 1;
    const TRec nine{9, 5, 7, kTime12Hour, 2};
    unsigned char out[256];
    Intl_TRecToTimeStr(&nine, out, &leading);
    EXPECT_EQ(S(out), "09:05:07 AM");

    // For a record with state 5 nothing is written, so the buffer must keep its earlier text; the
    // 7 bytes copied are the length byte and six letters.
    const TRec odd{1, 0, 0, 5, 2};
    std::memcpy(out, P("before").data(), 7);
    Intl_TRecToTimeStr(&odd, out, &leading);
    EXPECT_EQ(S(out), "before");
}

TEST(IntlTime, ParsedTextFormatsBack) {
    const IntlFormatRec f = intltest::English();
    // Each text is spelled just as English() formats it. "12:00 AM" passes through hour 0 on the
    // way and must come back as 12.
    for (const std::string text : {"-1:30", "12:00 AM", "12:30 PM", "1:02:03", "11:59:59 PM"}) {
        SCOPED_TRACE(text);
        TRec t{};
        Intl_TimeStrToTRec(P(text).data(), &t, &f);
        unsigned char out[256];
        Intl_TRecToTimeStr(&t, out, &f);
        EXPECT_EQ(S(out), text);
    }
}

TEST(IntlSeconds, ConvertBothWays) {
    struct Case {
        int32_t seconds;
        int hours, minutes, secs;
        uint8_t state;
    };
    // The last valid count, 32767 * 3600 - 1, is 32766:59:59, and the range is the same on both
    // sides of zero. For -1 the sign survives in the seconds alone, as hours and minutes are 0.
    // INT32_MIN has no positive counterpart in 32 bits, so plain negation would overflow.
    const std::vector<Case> cases = {
        {0, 0, 0, 0, kTimeValid},
        {-1, 0, 0, -1, kTimeValid},
        {5400, 1, 30, 0, kTimeValid},
        {-5461, -1, -31, -1, kTimeValid},
        {32767 * 3600 - 1, 32766, 59, 59, kTimeValid},
        {-(32767 * 3600 - 1), -32766, -59, -59, kTimeValid},
        {32767 * 3600, kNoHours, 0, 0, kTimeInvalid},
        {INT32_MIN, kNoHours, 0, 0, kTimeInvalid},
        {INT32_MAX, kNoHours, 0, 0, kTimeInvalid},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seconds);
        TRec t{};
        Intl_SecondsToTRec(c.seconds, &t);
        EXPECT_EQ(t.state, c.state);
        EXPECT_EQ(t.hours, c.hours);
        EXPECT_EQ(t.minutes, c.minutes);
        EXPECT_EQ(t.seconds, c.secs);
        EXPECT_EQ(t.fieldsGiven, 2);
        if (c.state == kTimeValid) {
            // The odd starting value makes a call that writes nothing fail, even for the count of
            // 0.
            int32_t back = 12345;
            Intl_TRecToSeconds(&t, &back);
            EXPECT_EQ(back, c.seconds);
        }
    }
    // A negative field makes the whole count negative.
    const TRec mixed{1, -30, 0, kTimeValid, 1};
    // The sizes are added first and the sign applied to the sum: 3600 + 1800 gives -5400, where
    // adding signed fields would give 1800.
    int32_t s = 0;
    Intl_TRecToSeconds(&mixed, &s);
    EXPECT_EQ(s, -5400);
}

TEST(IntlTimeKeys, EncodeAndDecode) {
    using V = std::vector<unsigned char>;
    struct Case {
        int32_t seconds;
        V key;
    };
    // A key is four bytes, highest first: the size of the count with the top bit set, and all bits
    // inverted when negative. 3600 is 0E10, giving 80 00 0E 10, and -3600 inverts that to 7F FF F1
    // EF. Compared byte by byte, keys then sort as the times do.
    const std::vector<Case> cases = {
        {-1, {0x7F, 0xFF, 0xFF, 0xFE}},    {0, {0x80, 0x00, 0x00, 0x00}},
        {1, {0x80, 0x00, 0x00, 0x01}},     {3600, {0x80, 0x00, 0x0E, 0x10}},
        {-3600, {0x7F, 0xFF, 0xF1, 0xEF}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seconds);
        TRec t{};
        Intl_SecondsToTRec(c.seconds, &t);
        unsigned char key[256];
        Intl_TRecToIndex(&t, key);
        EXPECT_EQ(Bytes(key), c.key);
        TRec back{};
        Intl_IndexToTRec(key, &back);
        int32_t s = 0;
        Intl_TRecToSeconds(&back, &s);
        EXPECT_EQ(s, c.seconds);
        EXPECT_EQ(back.state, kTimeValid);
        EXPECT_EQ(back.fieldsGiven, 2);
    }

    unsigned char key[256];
    const TRec invalid{kNoHours, 0, 0, kTimeInvalid, 2};
    Intl_TRecToIndex(&invalid, key);
    EXPECT_EQ(Bytes(key), (V{0x00, 0x01}));
    const TRec empty{kNoHours, 0, 0, kTimeEmpty, 2};
    Intl_TRecToIndex(&empty, key);
    EXPECT_EQ(key[0], 0);
    // Neither the clock style nor the number of fields reaches the key: 13 hours are 46800
    // seconds, B6D0, as for any other record of that time.
    const TRec given24{13, 0, 0, kTime24Hour, 0};
    Intl_TRecToIndex(&given24, key);
    EXPECT_EQ(Bytes(key), (V{0x80, 0x00, 0xB6, 0xD0}));

    // Only a key of exactly four bytes is a time. Unlike a number's, an empty key here decodes as
    // invalid, not as empty.
    for (const std::string& k : {std::string(), std::string("\x80\0\0", 3), std::string(5, 'x')}) {
        TRec back{};
        Intl_IndexToTRec(P(k).data(), &back);
        EXPECT_EQ(back.state, kTimeInvalid);
        EXPECT_EQ(back.hours, kNoHours);
        EXPECT_EQ(back.fieldsGiven, 2);
    }
    // A key no value has: far outside the hour range.
    TRec far{};
    // Inverted, these bytes stand for minus 2147483647 seconds, about 596,523 hours. The length is
    // passed because the text is all NULs.
    Intl_IndexToTRec(P(std::string("\0\0\0\0", 4)).data(), &far);
    EXPECT_EQ(far.state, kTimeInvalid);
}

}  // namespace
