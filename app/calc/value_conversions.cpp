// Numbers, dates and times from text and back, through a format record.
#include "app/calc/value_conversions.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "toolbox/numerics.h"

namespace {

constexpr int kShownDigits = 15;
constexpr int kExactDigits = 20;  // what the numerics give, cut, not rounded
constexpr int kLowestExponent = -25, kHighestExponent = 200;
constexpr int16_t kErrorCode = 255;
constexpr uint32_t kSecondsPerDay = 86400;
constexpr uint8_t kUse1900 = 1;

double g_errorValue = 0.0;

void SetText(uint8_t* out, const std::string& s) {
    const size_t n = std::min<size_t>(s.size(), 255);
    out[0] = uint8_t(n);
    std::memcpy(out + 1, s.data(), n);
}

// Rounds digits (a string of '0'-'9') up by one unit in its last place;
// false when every digit was 9 (they are all '0' then).
bool RaiseLast(std::string* digits) {
    for (size_t i = digits->size(); i-- > 0;) {
        if ((*digits)[i] != '9') {
            ++(*digits)[i];
            return true;
        }
        (*digits)[i] = '0';
    }
    return false;
}

}  // namespace

Decimal15 ToDecimal15(double value) {
    Decimal exact{};
    Num2Dec(DecForm{kFloatDecimal, kExactDigits}, NumLow(value), NumHigh(value), &exact);
    Decimal15 d;
    d.negative = (exact.sgn & 1) != 0;
    std::string digits(reinterpret_cast<const char*>(exact.sig + 1), exact.sig[0]);
    int exponent = exact.exp;
    if (int(digits.size()) > kShownDigits && digits[0] >= '0' && digits[0] <= '9') {
        // The exact digits beyond the fifteenth decide: 5 and up rounds the
        // magnitude up (half away from zero), whatever follows the cut.
        const bool up = digits[size_t(kShownDigits)] >= '5';
        exponent += int(digits.size()) - kShownDigits;
        digits.resize(size_t(kShownDigits));
        if (up && !RaiseLast(&digits)) {
            digits = "1" + std::string(size_t(kShownDigits - 1), '0');
            ++exponent;
        }
    }
    d.exponent = int16_t(exponent);
    d.digits[0] = uint8_t(digits.size());
    std::memcpy(d.digits.data() + 1, digits.data(), digits.size());
    return d;
}

void NumberToText(const IntlFormatRec& format, double value, uint8_t* text) {
    const Decimal15 d = ToDecimal15(value);
    std::string digits(reinterpret_cast<const char*>(d.digits.data() + 1), d.digits[0]);
    const char first = digits.empty() ? 'N' : digits[0];
    if (first == '?' || first == 'I' || first == 'N') return SetText(text, "?");
    int e = d.exponent;
    if (first == '0' || e < kLowestExponent) return SetText(text, "0");
    if (e > kHighestExponent || e < -kHighestExponent) return SetText(text, "?");
    int p = e + kShownDigits + 1;  // the separator stands before the p-th digit
    if (p <= 1) {
        // Below 1: at most 15 decimal places, cut; a run of trailing nines
        // then carries into the digit before it.
        digits.resize(size_t(std::min(p + 14, 14)));
        if (!digits.empty() && digits.back() == '9' && !RaiseLast(&digits)) {
            digits = "1" + std::string(14, '0');
            ++p;
        }
    }
    const char separator = char(format.decimalSeparator ? format.decimalSeparator : '.');
    std::string out;
    if (p > kShownDigits) {
        out = digits + std::string(size_t(p - kShownDigits - 1), '0') + separator;
    } else if (p < 1) {
        out = separator + std::string(size_t(1 - p), '0') + digits;
    } else {
        out = digits.substr(0, size_t(p - 1)) + separator + digits.substr(size_t(p - 1));
    }
    const size_t lead = out.find_first_not_of('0');
    out.erase(0, lead == std::string::npos ? out.size() : lead);
    while (!out.empty() && out.back() == '0') out.pop_back();
    if (!out.empty() && out.back() == separator) out.pop_back();
    if (out.empty()) out = "0";
    if (d.negative) out.insert(out.begin(), '-');
    SetText(text, out);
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
