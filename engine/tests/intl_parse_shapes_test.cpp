// Date and time parsing take a short cut for the common shape of typed text
// (digit runs joined by one separator). These tests compare both parsers with
// a straightforward character-by-character model on random texts built near
// that shape: runs of 0-12 digits joined by the format's separator, other
// separators, blanks, NUL and "-", under every date order and awkward
// separators (blank, digit, NUL, "-").
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "engine/intl.h"
#include "intl_test_support.h"
#include "plat/control.h"
#include "qxtest/sandbox.h"

namespace {

using intltest::P;

constexpr unsigned char kNbsp = 0xCA;

bool Blank(unsigned char c) {
    return c == ' ' || c == kNbsp;
}
bool Digit(unsigned char c) {
    return c >= '0' && c <= '9';
}

// The reading of one text, a character at a time; NUL reads as a blank.
struct Reader {
    // Only a reference is kept, so the text must outlive the reader.
    explicit Reader(const std::string& t) : text(t) {}
    int Size() const { return static_cast<int>(text.size()); }
    // The caller must keep i below Size(). Because NUL is hidden here, both models test the raw
    // first byte of the text to refuse a leading NUL.
    unsigned char At(int i) const {
        const auto c = static_cast<unsigned char>(text[i]);
        return c == 0 ? ' ' : c;
    }
    void SkipBlanks() {
        while (pos < Size() && Blank(At(pos))) ++pos;
    }
    const std::string& text;
    int pos = 0;
};

// Dates: fields in the format's order, any one non-digit separator used
// twice at most, two-digit years by the 1900 flag or around `currentYear`.
DRec ModelDate(const std::string& text, uint8_t order, bool use1900, int currentYear) {
    // Each row lists the fields in reading order for one dateOrder; row 1, for example, is day,
    // month, year.
    static constexpr int kOrder[6][3] = {{0, 1, 2}, {1, 0, 2}, {2, 0, 1},
                                         {0, 2, 1}, {1, 2, 0}, {2, 1, 0}};  // 0 M, 1 D, 2 Y
    Reader r(text);
    // The year's 1 matters when no year is typed: it keeps the zero test below from taking the
    // missing year for a typed zero.
    int value[3] = {1, 1, 1};
    uint8_t state = kDateEmpty, longYear = 0, sep = 0;
    int accepted = 0;
    bool sepFollows = true, yearRead = false;
    auto readField = [&](int field) {
        int v = 0, digits = 0;
        for (; r.pos < r.Size() && Digit(r.At(r.pos)); ++r.pos, ++digits) {
            // The test comes before the next digit is added, so "3000" passes and "30000" fails. A
            // value such as 29999 still gets through and is left to the range checks further down;
            // no value can grow beyond that, so nothing overflows.
            if (v >= 3000) {
                state = kDateInvalid;
                return;
            }
            v = v * 10 + (r.At(r.pos) - '0');
        }
        if (digits == 0) {
            // A field missing after an earlier one spoils the date, while text with no field yet
            // stays empty.
            if (state == kDateValid) state = kDateInvalid;
        } else {
            if (field == 2) {
                yearRead = true;
                longYear = digits > 2 ? 1 : 0;
                if (digits <= 2) {
                    if (use1900) {
                        v += 1900;
                    } else {
                        const int typed = v;
                        // The typed year is put in the current century, then moved by one near its
                        // ends. In 2003, 95 becomes 2095 and then 1995; in 1995, 5 becomes 1905
                        // and then 2005.
                        v = currentYear / 100 * 100 + typed;
                        if (currentYear % 100 <= 9 && typed >= 90) v -= 100;
                        if (currentYear % 100 >= 90 && typed < 10) v += 100;
                    }
                }
            }
            value[field] = v;
            if (state == kDateEmpty) state = kDateValid;
        }
        if (state == kDateInvalid) return;
        // The first separator is whatever ends the first field, and the second must equal it. A
        // trailing blank can therefore count as a separator: "1 2 " in month-day-year order takes
        // the last blank and fails for want of a year, while "1/2 " leaves it to be skipped and
        // passes.
        if (state != kDateEmpty && r.pos < r.Size() && accepted < 2 &&
            (accepted == 0 || r.At(r.pos) == sep)) {
            if (accepted == 0) sep = r.At(r.pos);
            ++accepted;
            ++r.pos;
            sepFollows = true;
        } else {
            sepFollows = false;
        }
    };

    r.SkipBlanks();
    if (order >= 6) {
        // No field is read under such an order, so the flag is cleared by hand; left true, it
        // would make empty text invalid below.
        sepFollows = false;
        if (r.pos < r.Size()) state = kDateInvalid;
    } else {
        for (int i = 0; i < 3 && state != kDateInvalid; ++i) {
            // A year that is not first may be left out, which shows by no separator standing
            // before it: "7/4" in month-day-year order ends here and takes the current year later.
            if (kOrder[order][i] == 2 && i > 0 && !sepFollows) continue;
            readField(kOrder[order][i]);
        }
    }
    int &month = value[0], &day = value[1], &year = value[2];
    if (state != kDateInvalid) {
        r.SkipBlanks();
        // Besides refusing leftovers, this bounds the month at 12; with the zero test that
        // follows, it keeps the index into kDays within the table.
        if (r.pos < r.Size() || sepFollows || month > 12 || day > 31 ||
            (!text.empty() && text[0] == 0))
            state = kDateInvalid;
    }
    // The year is tested after widening, so only one typed with three or more digits can be zero:
    // "0/0/000" is all zero, but "0/0/0" has year 1900 or a century's first year and is invalid.
    if (state == kDateValid && (month == 0 || day == 0 || year == 0))
        state = (month == 0 && day == 0 && year == 0) ? kDateAllZero : kDateInvalid;
    if (state == kDateValid) {
        // The year is filled in before the leap test, so "2/29" without a year is valid only when
        // the current year is a leap year.
        if (!yearRead) year = currentYear;
        static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
        const bool leap = year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
        const int last = kDays[month - 1] + (month == 2 && leap ? 1 : 0);
        if (year > 3000 || day > last)
            state = kDateInvalid;
        else if (!yearRead)
            state = kDateYearFilledIn;
    }
    // The separator and longYear are reported even for an invalid date, as far as reading got;
    // month, day and year stay zero unless the date is accepted.
    DRec d{};
    d.state = state;
    d.longYear = longYear;
    d.separator = sep;
    if (state == kDateValid || state == kDateYearFilledIn) {
        d.month = static_cast<int16_t>(month);
        d.day = static_cast<int16_t>(day);
        d.year = static_cast<int16_t>(year);
    }
    return d;
}

// Times under a format whose suffixes are all empty, so that any text left
// after the numbers makes the time invalid.
TRec ModelTime(const std::string& text, unsigned char sep) {
    Reader r(text);
    uint8_t state = kTimeEmpty;
    bool negative = false;
    int64_t hms[3] = {0, 0, 0};
    uint8_t fields = 0;
    // The cap of 2^40 stops long digit runs from overflowing and still leaves them too large: even
    // as seconds it is some 305 million hours.
    auto readNumber = [&](int64_t& v) {
        const int start = r.pos;
        for (v = 0; r.pos < r.Size() && Digit(r.At(r.pos)); ++r.pos)
            v = std::min<int64_t>(v * 10 + (r.At(r.pos) - '0'), int64_t{1} << 40);
        const bool any = r.pos > start;
        r.SkipBlanks();
        return any;
    };
    r.SkipBlanks();
    if (r.pos < r.Size() && r.At(r.pos) == '-') {
        negative = true;
        ++r.pos;
        r.SkipBlanks();
    }
    if (readNumber(hms[0])) state = kTimeValid;
    // readNumber has already skipped the blanks after the number, so a blank separator cannot
    // match here: "1 30" is left with "30" over and becomes invalid. A NUL separator cannot match
    // either, since At returns a blank for it.
    while (state == kTimeValid && fields < 2 && r.pos < r.Size() && r.At(r.pos) == sep) {
        ++r.pos;
        r.SkipBlanks();
        ++fields;
        if (!readNumber(hms[fields])) state = kTimeInvalid;
    }
    // Text left after the numbers: no suffix to match it.
    if (r.pos < r.Size()) state = kTimeInvalid;
    // The carry comes before the limit test, so "32766:60" becomes 32767 hours and is refused.
    if (state == kTimeValid) {
        hms[1] += hms[2] / 60;
        hms[2] %= 60;
        hms[0] += hms[1] / 60;
        hms[1] %= 60;
        if (hms[0] >= 32767) state = kTimeInvalid;
    }
    if (!text.empty() && text[0] == 0) state = kTimeInvalid;
    if (state != kTimeValid) return TRec{kNoHours, 0, 0, state, 2};
    // The sign goes on every field, so "-1:30" gives -1 and -30. It is applied after the carry,
    // which thus works on non-negative values.
    const int sign = negative ? -1 : 1;
    return TRec{static_cast<int16_t>(sign * hms[0]), static_cast<int16_t>(sign * hms[1]),
                static_cast<int16_t>(sign * hms[2]), kTimeValid, fields};
}

// Digit runs of 0-12 digits (mostly 1-4) joined mostly by `sep`, sometimes by
// another separator, a blank, NUL or "-"; now and then a leading blank or sign.
std::string RandomText(std::mt19937& rng, unsigned char sep) {
    // The NUL is appended as a character, because inside the literal it would end the string.
    static const std::string kOthers = std::string(" -./:x0") + '\0' + char(kNbsp);
    // Plain remainders of mt19937 give the same texts with any standard library for a given seed;
    // the standard distributions do not promise that.
    auto pick = [&](int n) { return static_cast<int>(rng() % n); };
    std::string t;
    if (pick(10) == 0) t += kOthers[pick(static_cast<int>(kOthers.size()))];
    const int runs = 1 + pick(4);
    for (int i = 0; i < runs; ++i) {
        // One run in eight, on average, has 0 to 12 digits. An empty run puts two separators side
        // by side or one at an end of the text.
        const int digits = pick(8) == 0 ? pick(13) : 1 + pick(4);
        for (int k = 0; k < digits; ++k) t += static_cast<char>('0' + pick(10));
        if (i + 1 < runs)
            t += pick(6) == 0 ? kOthers[pick(static_cast<int>(kOthers.size()))]
                              : static_cast<char>(sep);
    }
    if (pick(10) == 0) t += kOthers[pick(static_cast<int>(kOthers.size()))];
    return t;
}

std::string Shown(const std::string& t) {
    std::string s;
    for (unsigned char c : t)
        s += c >= 0x20 && c < 0x7F ? std::string(1, char(c)) : "\\x" + std::to_string(c);
    return s;
}

using IntlParseShapes = qxtest::Sandbox;

const std::vector<unsigned char> kSeparators = {'/', ':', '.', ' ', '-', '0', 0, kNbsp};

TEST_F(IntlParseShapes, DatesMatchTheModel) {
    std::mt19937 rng(20240611);
    IntlFormatRec f = intltest::English();
    // 2003 exercises the step back a century for typed years from 90, and 1995 and 2095 the step
    // forward for those below 10.
    for (int year : {2003, 1995, 2095}) {
        intltest::SetTestYear(year);
        for (uint8_t order = 0; order <= 6; ++order) {
            f.dateOrder = order;
            // Here the separator only shapes the text; the format's date separator stays '/',
            // since a date takes its separator from what was typed.
            for (unsigned char sep : kSeparators) {
                for (int i = 0; i < 400; ++i) {
                    const std::string text = RandomText(rng, sep);
                    const uint8_t use1900 = static_cast<uint8_t>(rng() % 2);
                    const DRec want = ModelDate(text, order, use1900 != 0, year);
                    DRec got{};
                    Intl_DateStrToDRec(P(text).data(), &got, &f, use1900);
                    ASSERT_TRUE(got.month == want.month && got.day == want.day &&
                                got.year == want.year && got.state == want.state &&
                                got.longYear == want.longYear && got.separator == want.separator)
                        << "'" << Shown(text) << "' order " << int(order) << " 1900 "
                        << int(use1900) << " year " << year << ": got " << got.month << "/"
                        << got.day << "/" << got.year << " state " << int(got.state) << ", want "
                        << want.month << "/" << want.day << "/" << want.year << " state "
                        << int(want.state);
                }
            }
        }
    }
}

TEST_F(IntlParseShapes, TimesMatchTheModel) {
    std::mt19937 rng(611);
    IntlFormatRec f = intltest::English();
    // A zero length byte empties each suffix, which ModelTime relies on.
    f.morningSuffix[0] = 0;
    f.eveningSuffix[0] = 0;
    f.hour24Suffix[0] = 0;
    for (unsigned char sep : kSeparators) {
        f.timeSeparator = sep;
        for (int i = 0; i < 5000; ++i) {
            const std::string text = RandomText(rng, sep);
            const TRec want = ModelTime(text, sep);
            TRec got{};
            Intl_TimeStrToTRec(P(text).data(), &got, &f);
            ASSERT_TRUE(got.hours == want.hours && got.minutes == want.minutes &&
                        got.seconds == want.seconds && got.state == want.state &&
                        got.fieldsGiven == want.fieldsGiven)
                << "'" << Shown(text) << "' separator " << int(sep) << ": got " << got.hours << ":"
                << got.minutes << ":" << got.seconds << " state " << int(got.state) << ", want "
                << want.hours << ":" << want.minutes << ":" << want.seconds << " state "
                << int(want.state);
        }
    }
}

}  // namespace
