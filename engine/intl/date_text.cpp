// Date text: parsing typed dates into a DRec and formatting them back.
#include <cstring>
#include <optional>

#include "engine/intl.h"
#include "intl/intl_text.h"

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
    if (month != 2) return kDays[month - 1];
    const bool leap = year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
    return leap ? 29 : 28;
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
    bool ScanPlain(const IntlFormatRec& f);
    void ScanFields(const IntlFormatRec& f);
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

// The common shape of a typed date: three runs of 1-4 digits joined twice by
// the same separator (any character but a digit or NUL) and nothing else.
// Reads such a text as ReadField would, field by field, and returns true; for
// any other text returns false having changed nothing. Four digits stay
// below the field limit, so no field of this shape is cut short.
bool DateParser::ScanPlain(const IntlFormatRec& f) {
    if (f.dateOrder >= kDateOrders) return false;
    const unsigned char* s = in_.s;
    const int n = in_.n;
    int typed[3];
    int digits[3];
    unsigned char sep = 0;
    int pos = 0;
    for (int i = 0; i < 3; ++i) {
        const int start = pos;
        int v = 0;
        for (unsigned d; pos < n && (d = s[pos] - 0u - '0') <= 9; ++pos) {
            if (pos - start == 4) return false;
            v = v * 10 + static_cast<int>(d);
        }
        digits[i] = pos - start;
        if (digits[i] == 0) return false;
        typed[i] = v;
        if (i == 2) break;
        if (pos == n || s[pos] == 0 || (i == 1 && s[pos] != sep)) return false;
        sep = s[pos++];
    }
    if (pos != n) return false;

    const Field* order = kFieldOrder[f.dateOrder];
    for (int i = 0; i < 3; ++i) {
        if (order[i] == kYear) {
            yearRead_ = true;
            longYear_ = digits[i] > 2 ? 1 : 0;
            if (digits[i] <= 2) typed[i] = ExpandTwoDigitYear(typed[i]);
        }
        value_[order[i]] = typed[i];
    }
    state_ = kDateValid;
    separator_ = sep;
    accepted_ = 2;
    sepFollows_ = false;
    pos_ = n;
    return true;
}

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

void DateParser::ScanFields(const IntlFormatRec& f) {
    SkipBlanks();
    if (f.dateOrder >= kDateOrders) {
        // No field order to read by: any text but blanks is invalid.
        sepFollows_ = false;
        if (pos_ < in_.n) state_ = kDateInvalid;
        return;
    }
    const Field* order = kFieldOrder[f.dateOrder];
    for (int i = 0; i < 3 && state_ != kDateInvalid; ++i) {
        if (order[i] == kYear && i > 0 && !sepFollows_) continue;
        ReadField(order[i]);
    }
}

DRec DateParser::Parse(const IntlFormatRec& f) {
    if (!ScanPlain(f)) ScanFields(f);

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
void PutMonthOrDay(intl::ShortTextWriter& w, unsigned v, bool leadingZero) {
    if (v >= 10 || leadingZero) w.Put(static_cast<unsigned char>('0' + v / 10 % 10));
    w.Put(static_cast<unsigned char>('0' + v % 10));
}

}  // namespace

void WINAPI Intl_DateStrToDRec(const unsigned char* text, DRec* out, const IntlFormatRec* format,
                               uint8_t use1900) {
    *out = DateParser(text, use1900 != 0).Parse(*format);
}

void WINAPI Intl_DRecToDateStr(const DRec* date, unsigned char* out, const IntlFormatRec* format) {
    // Everything is read before the first character is written.
    const DRec d = *date;
    if (d.state > kDateInvalid) return;
    if (d.state == kDateInvalid) {
        out[1] = '?';
        out[0] = 1;
        return;
    }
    const IntlFormatRec& f = *format;
    const uint8_t order = f.dateOrder;
    if (d.state == kDateEmpty || order >= kDateOrders) {
        out[0] = 0;
        return;
    }
    const uint8_t sep = f.keepDateSeparator && d.separator ? d.separator : f.dateSeparator;
    const bool monthZero = f.monthLeadingZero != 0;
    const bool dayZero = f.dayLeadingZero != 0;
    const unsigned month = d.month < 0 ? 0u : static_cast<unsigned>(d.month);
    const unsigned day = d.day < 0 ? 0u : static_cast<unsigned>(d.day);
    const unsigned year = static_cast<unsigned>(d.year < 0 ? -int{d.year} : int{d.year});
    // 19xx years are written short unless four digits are wanted.
    const bool century = !(year / 100 == 19 && year % 100 != 0 && d.longYear != 1);

    intl::ShortTextWriter w(out);
    for (int i = 0; i < 3; ++i) {
        switch (kFieldOrder[order][i]) {
            case kMonth:
                PutMonthOrDay(w, month, monthZero);
                break;
            case kDay:
                PutMonthOrDay(w, day, dayZero);
                break;
            case kYear:
                if (century) w.PutTwoDigits(year / 100);
                w.PutTwoDigits(year);
                break;
        }
        if (i < 2 && sep != 0) w.Put(sep);
    }
    w.Finish();
}
