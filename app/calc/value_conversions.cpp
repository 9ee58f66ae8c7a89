// Numbers, dates and times from text and back, through a format record.
#include "app/calc/value_conversions.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

#include "app/calc/plain_number_text.h"
#include "toolbox/numerics.h"

namespace {

constexpr int kShownDigits = 15;
constexpr int kExactDigits = 20;  // what the numerics give, cut, not rounded
constexpr int kLowestExponent = -25, kHighestExponent = 200;
constexpr int16_t kErrorCode = 255;
constexpr uint32_t kSecondsPerDay = 86400;
constexpr uint8_t kUse1900 = 1;

double g_errorValue = 0.0;

void SetText(uint8_t* out, const char* s, size_t n) {
    n = std::min<size_t>(n, 255);
    out[0] = uint8_t(n);
    std::memcpy(out + 1, s, n);
}

// Raises the digits by one unit in their last place; false when every digit
// was 9 (they are all '0' then).
bool RaiseLast(char* digits, size_t count) {
    for (size_t i = count; i-- > 0;) {
        if (digits[i] != '9') {
            ++digits[i];
            return true;
        }
        digits[i] = '0';
    }
    return false;
}

// The first 20 significant digits of |value| (finite, not zero), cut, not
// rounded, and the power of ten of the last one. The C library's correctly
// rounded 20 digits are those cut digits, except when rounding carried into
// the 16th or before: then digits 17 to 20 read 0000, and the numerics'
// exact expansion gives them instead.
int ExactTwentyDigits(double value, char* digits) {
    char text[48];
    const auto end = std::to_chars(text, text + sizeof text, std::fabs(value),
                                   std::chars_format::scientific, kExactDigits - 1)
                         .ptr;
    digits[0] = text[0];
    std::memcpy(digits + 1, text + 2, kExactDigits - 1);
    const char* e = text + 2 + (kExactDigits - 1) + 1;  // after "d." 19 digits "e"
    int exponent = 0;
    std::from_chars(*e == '+' ? e + 1 : e, end, exponent);
    if (std::memcmp(digits + kShownDigits + 1, "0000", 4) != 0)
        return exponent - (kExactDigits - 1);
    Decimal exact{};
    Num2Dec(DecForm{kFloatDecimal, kExactDigits}, NumLow(value), NumHigh(value), &exact);
    std::memcpy(digits, exact.sig + 1, kExactDigits);
    return exact.exp;
}

}  // namespace

Decimal15 ToDecimal15(double value) {
    Decimal15 d;
    d.negative = value < 0;
    const auto put = [&d](const char* digits, size_t n) {
        d.digits[0] = uint8_t(n);
        std::memcpy(d.digits.data() + 1, digits, n);
    };
    if (!std::isfinite(value)) {
        put(std::isnan(value) ? "NAN" : "INF", 3);
        return d;
    }
    if (value == 0) {
        put("0", 1);
        return d;
    }
    // A value whose shortest round-trip form has at most 15 digits is that
    // form: it is the nearest 15-digit decimal to the double, so rounding
    // the exact expansion gives the same digits (and costs far more).
    char shortest[32];
    const auto end = std::to_chars(shortest, shortest + sizeof shortest, std::fabs(value),
                                   std::chars_format::scientific)
                         .ptr;
    const char* e = std::find(shortest, end, 'e');
    const size_t mantissa = size_t(e - shortest);
    const size_t count = mantissa == 1 ? 1 : mantissa - 1;  // "d" or "d.ddd"
    if (count <= size_t(kShownDigits)) {
        char digits[kShownDigits];
        std::memset(digits, '0', sizeof digits);
        digits[0] = shortest[0];
        if (count > 1) std::memcpy(digits + 1, shortest + 2, count - 1);
        int power = 0;
        std::from_chars(e[1] == '+' ? e + 2 : e + 1, end, power);
        d.exponent = int16_t(power - (kShownDigits - 1));
        put(digits, kShownDigits);
        return d;
    }
    char digits[kExactDigits];
    int exponent = ExactTwentyDigits(value, digits) + (kExactDigits - kShownDigits);
    // The exact digits beyond the fifteenth decide: 5 and up rounds the
    // magnitude up (half away from zero), whatever follows the cut.
    if (digits[kShownDigits] >= '5' && !RaiseLast(digits, kShownDigits)) {
        digits[0] = '1';  // the rest are '0'
        ++exponent;
    }
    d.exponent = int16_t(exponent);
    put(digits, kShownDigits);
    return d;
}

void NumberToText(const IntlFormatRec& format, double value, uint8_t* text) {
    if (WritePlainWholeNumber(value, text)) return;
    const Decimal15 d = ToDecimal15(value);
    char digits[kShownDigits];
    size_t count = d.digits[0];
    std::memcpy(digits, d.digits.data() + 1, count);
    const char first = digits[0];
    if (first == '?' || first == 'I' || first == 'N') return SetText(text, "?", 1);
    const int e = d.exponent;
    if (first == '0' || e < kLowestExponent) return SetText(text, "0", 1);
    if (e > kHighestExponent) return SetText(text, "?", 1);
    int p = e + kShownDigits + 1;  // the separator stands before the p-th digit
    if (p <= 1) {
        // Below 1: at most 15 decimal places, cut; a run of trailing nines
        // then carries into the digit before it.
        count = size_t(std::min(p + 14, 14));
        if (digits[count - 1] == '9' && !RaiseLast(digits, count)) {
            digits[0] = '1';
            std::memset(digits + 1, '0', kShownDigits - 1);
            count = kShownDigits;
            ++p;
        }
    }
    const char separator = char(format.decimalSeparator ? format.decimalSeparator : '.');
    // At most a sign, 15 digits, 199 zeros and the separator.
    char out[256];
    size_t n = 0;
    if (d.negative) out[n++] = '-';
    const size_t start = n;
    if (p > kShownDigits) {
        std::memcpy(out + n, digits, count);
        n += count;
        std::memset(out + n, '0', size_t(p - kShownDigits - 1));
        n += size_t(p - kShownDigits - 1);
        out[n++] = separator;
    } else if (p < 1) {
        out[n++] = separator;
        std::memset(out + n, '0', size_t(1 - p));
        n += size_t(1 - p);
        std::memcpy(out + n, digits, count);
        n += count;
    } else {
        std::memcpy(out + n, digits, size_t(p - 1));
        n += size_t(p - 1);
        out[n++] = separator;
        std::memcpy(out + n, digits + p - 1, count - size_t(p - 1));
        n += count - size_t(p - 1);
    }
    // The digits begin non-zero, so only trailing zeros and a bare
    // separator go.
    while (n > start && out[n - 1] == '0') --n;
    if (n > start && out[n - 1] == separator) --n;
    if (n == start) return SetText(text, "0", 1);
    SetText(text, out, n);
}

void MakeErrorValue() {
    ML_NaN(kErrorCode, &g_errorValue);
}

double ErrorValue() {
    return g_errorValue;
}

bool TextToDate(const uint8_t* text, int32_t* days, const IntlFormatRec& format) {
    DRec date{};
    Intl_DateStrToDRec(text, &date, &format, kUse1900);
    if (date.state > kDateYearFilledIn) return false;
    Intl_DRecToDays(&date, days);
    return true;
}

bool TextToTime(const uint8_t* text, int32_t* seconds, const IntlFormatRec& format) {
    TRec time{};
    Intl_TimeStrToTRec(text, &time, &format);
    if (time.state > kTime24Hour) return false;
    Intl_TRecToSeconds(&time, seconds);
    return true;
}

bool TextToNumber(const uint8_t* text, double* value, const IntlFormatRec& format) {
    if (ReadPlainNumberText(text, format.decimalSeparator, value)) return true;
    NRec number{};
    Intl_NumStrToNRec(text, &number, &format);
    if (number.text[0] == 0) {
        *value = 0.0;
        return false;
    }
    char work[256];
    ML_Str2Num(work, number.text, value);
    return true;
}

int16_t ValidateTypedValue(uint8_t kind, const IntlFormatRec& format, uint8_t* text) {
    switch (kind) {
        case kValueNumber: {
            NRec number{};
            Intl_NumStrToNRec(text, &number, &format);
            return number.state >= kNumUnclean ? kBadNumber : 0;
        }
        case kValueDate: {
            DRec date{};
            Intl_DateStrToDRec(text, &date, &format, kUse1900);
            if (date.state >= kDateAllZero) return kBadDate;
            if (date.state == kDateYearFilledIn) {
                // The record's normal form: its year digits too (the engine
                // reads them from the date record).
                if (format.fourDigitYears) date.longYear = 1;
                Intl_DRecToDateStr(&date, text, &format);
            }
            return 0;
        }
        case kValueTime: {
            TRec time{};
            Intl_TimeStrToTRec(text, &time, &format);
            return time.state >= kTimeInvalid ? kBadTime : 0;
        }
        default:
            return 0;
    }
}

void DateTimeToDRec(const DateTimeRec& dt, DRec* date, const IntlFormatRec* format) {
    *date = DRec{};
    date->month = dt.month;
    date->day = dt.day;
    date->year = dt.year;
    date->state = kDateValid;
    date->longYear = format && format->fourDigitYears ? 1 : 0;
    date->separator = 0;
}

void DateTimeToTRec(const DateTimeRec& dt, TRec* time, const IntlFormatRec* format) {
    *time = TRec{};
    time->hours = dt.hour;
    time->minutes = dt.minute;
    time->seconds = dt.second;
    time->state = !format || format->twelveHourClock ? kTime12Hour : kTime24Hour;
    time->fieldsGiven = 2;
}

void TimestampToValue(uint8_t kind, uint32_t seconds, int32_t* value) {
    switch (kind) {
        case kValueNumber:
            *value = 0;
            break;
        case kValueDate: {
            DateTimeRec dt{};
            SecondsToDate(seconds, &dt);
            DRec date{};
            DateTimeToDRec(dt, &date, nullptr);
            Intl_DRecToDays(&date, value);
            break;
        }
        case kValueTime:
            *value = int32_t(seconds % kSecondsPerDay);
            break;
        default:
            break;
    }
}

void TimestampToText(uint8_t kind, uint32_t seconds, const IntlFormatRec& format, uint8_t* text) {
    if (kind != kValueNumber && kind != kValueDate && kind != kValueTime) return;
    text[0] = 0;
    if (kind == kValueNumber) return;
    DateTimeRec dt{};
    SecondsToDate(seconds, &dt);
    if (kind == kValueDate) {
        DRec date{};
        DateTimeToDRec(dt, &date, &format);
        Intl_DRecToDateStr(&date, text, &format);
    } else {
        TRec time{};
        DateTimeToTRec(dt, &time, &format);
        Intl_TRecToTimeStr(&time, text, &format);
    }
}

void CurrentDateTimeText(uint8_t kind, const IntlFormatRec& format, uint8_t* text) {
    uint32_t now = 0;
    GetDateTime(&now);
    TimestampToText(kind, now, format, text);
}
