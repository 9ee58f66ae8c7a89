// Date text: parsing typed dates into a DRec and formatting them back.
#include <cstring>
#include <optional>

#include "engine/intl.h"
#include "intl_text.h"

namespace {

using intl::IsBlank;
using intl::IsDigit;

enum Field : uint8_t { kMonth, kDay, kYear };

// The order of the fields for each date order of the format record.
constexpr Field kFieldOrder[6][3] = {
    {kMonth, kDay, kYear}, {kDay, kMonth, kYear}, {kYear, kMonth, kDay},
    {kMonth, kYear, kDay}, {kDay, kYear, kMonth}, {kYear, kDay, kMonth},
};
constexpr int kDateOrders = 6;

// Field values stop growing here: one more digit makes the date invalid.
constexpr int kFieldLimit = 3000;
constexpr int kLastYear = 3000;

// Month 1-12 of a year of the proleptic Gregorian calendar.
int DaysInMonth(int month, int year) {
    static constexpr int8_t kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
    return kDays[month - 1] + (month == 2 && leap ? 1 : 0);
}

class DateParser {
  public:
    DateParser(const unsigned char* text, bool use1900) : in_(text), use1900_(use1900) {}

    DRec Parse(const IntlFormatRec& f);

  private:
    // A NUL inside the text reads as a blank.
    unsigned char At(int i) const { return in_.s[i] == 0 ? ' ' : in_.s[i]; }
    void SkipBlanks() {
        while (pos_ < in_.n && IsBlank(At(pos_))) ++pos_;
    }
    void ReadField(Field field);
    int CurrentYear() {
        if (!currentYear_) currentYear_ = intl::Today().year;
        return *currentYear_;
    }
    int ExpandTwoDigitYear(int typed);

    intl::PStrView in_;
    bool use1900_;
    int pos_ = 0;
    int value_[3] = {1, 1, 1};  // by Field
    uint8_t state_ = kDateEmpty;
    uint8_t longYear_ = 0;
    uint8_t separator_ = 0;
    int accepted_ = 0;        // separators accepted so far, at most two
    bool sepFollows_ = true;  // the field just read was followed by a separator
    bool yearRead_ = false;
    std::optional<int> currentYear_;  // read from the clock at most once
};

void DateParser::ReadField(Field field) {
    int value = 0;
    int digits = 0;
    for (; pos_ < in_.n && IsDigit(At(pos_)); ++pos_, ++digits) {
        if (value >= kFieldLimit) {
            state_ = kDateInvalid;
            return;
        }
        value = value * 10 + (At(pos_) - '0');
    }
    if (digits == 0) {
        if (state_ == kDateValid) state_ = kDateInvalid;
    } else {
        if (field == kYear) {
            yearRead_ = true;
            longYear_ = digits > 2 ? 1 : 0;
            if (digits <= 2) value = ExpandTwoDigitYear(value);
        }
        value_[field] = value;
        if (state_ == kDateEmpty) state_ = kDateValid;
    }
    if (state_ == kDateInvalid) return;

    // Any one non-digit character separates the fields, as long as both
    // separators of a date are the same character.
    if (state_ != kDateEmpty && pos_ < in_.n && accepted_ < 2 &&
        (accepted_ == 0 || At(pos_) == separator_)) {
        if (accepted_ == 0) separator_ = At(pos_);
        ++accepted_;
        ++pos_;
        sepFollows_ = true;
    } else {
        sepFollows_ = false;
    }
}

// One or two typed digits: in 1900-1999, or in the current year's century,
// reaching back one century early in a century and forward one late in it.
int DateParser::ExpandTwoDigitYear(int typed) {
    if (use1900_) return 1900 + typed;
    const int now = CurrentYear();
    int year = now / 100 * 100 + typed;
    if (now % 100 <= 9 && typed >= 90) year -= 100;
    if (now % 100 >= 90 && typed < 10) year += 100;
    return year;
}

DRec DateParser::Parse(const IntlFormatRec& f) {
    SkipBlanks();
    if (f.dateOrder >= kDateOrders) {
        // No field order to read by: any text but blanks is invalid.
        sepFollows_ = false;
        if (pos_ < in_.n) state_ = kDateInvalid;
    } else {
        const Field* order = kFieldOrder[f.dateOrder];
        for (int i = 0; i < 3 && state_ != kDateInvalid; ++i) {
            if (order[i] == kYear && i > 0 && !sepFollows_) continue;
            ReadField(order[i]);
        }
    }

    int& month = value_[kMonth];
    int& day = value_[kDay];
    int& year = value_[kYear];
    if (state_ != kDateInvalid) {
        SkipBlanks();
        if (pos_ < in_.n || sepFollows_ || month > 12 || day > 31 || (in_.n > 0 && in_.s[0] == 0))
            state_ = kDateInvalid;
    }
    if (state_ == kDateValid && (month == 0 || day == 0 || year == 0))
        state_ = (month == 0 && day == 0 && year == 0) ? kDateAllZero : kDateInvalid;
    if (state_ == kDateValid) {
        if (!yearRead_) year = CurrentYear();
        // Days past the end of their month (30 February) and years outside
        // 1-3000 are invalid: what a trip through the day number rejects.
        if (year > kLastYear || day > DaysInMonth(month, year))
            state_ = kDateInvalid;
        else if (!yearRead_)
            state_ = kDateYearFilledIn;
    }

    DRec out{};
    out.state = state_;
    out.longYear = longYear_;
    out.separator = separator_;
    if (state_ == kDateValid || state_ == kDateYearFilledIn) {
        out.month = static_cast<int16_t>(month);
        out.day = static_cast<int16_t>(day);
        out.year = static_cast<int16_t>(year);
    }
    return out;
}

// A month or day: the tens digit when there is one or a leading zero is
// wanted, then the ones digit.
void PutMonthOrDay(intl::PStrWriter& w, int v, bool leadingZero) {
    if (v >= 10 || leadingZero) w.Put(static_cast<unsigned char>('0' + v / 10 % 10));
    w.Put(static_cast<unsigned char>('0' + v % 10));
}

}  // namespace

void WINAPI Intl_DateStrToDRec(const unsigned char* text, DRec* out, const IntlFormatRec* format,
                               uint8_t use1900) {
    *out = DateParser(text, use1900 != 0).Parse(*format);
}

void WINAPI Intl_DRecToDateStr(const DRec* date, unsigned char* out, const IntlFormatRec* format) {
    if (date->state > kDateInvalid) return;
    unsigned char result[256];
    intl::PStrWriter w(result);
    const IntlFormatRec& f = *format;
    if (date->state == kDateInvalid) {
        w.Put('?');
    } else if (date->state != kDateEmpty && f.dateOrder < kDateOrders) {
        const uint8_t sep =
            f.keepDateSeparator && date->separator ? date->separator : f.dateSeparator;
        const int year = date->year < 0 ? -date->year : date->year;
        for (int i = 0; i < 3; ++i) {
            switch (kFieldOrder[f.dateOrder][i]) {
                case kMonth:
                    PutMonthOrDay(w, date->month < 0 ? 0 : date->month, f.monthLeadingZero);
                    break;
                case kDay:
                    PutMonthOrDay(w, date->day < 0 ? 0 : date->day, f.dayLeadingZero);
                    break;
                case kYear:
                    // 19xx years are written short unless four digits are wanted.
                    if (!(year / 100 == 19 && year % 100 != 0 && date->longYear != 1))
                        w.PutTwoDigits(year / 100);
                    w.PutTwoDigits(year % 100);
                    break;
            }
            if (i < 2 && sep != 0) w.Put(sep);
        }
    }
    std::memcpy(out, result, result[0] + 1);
}
