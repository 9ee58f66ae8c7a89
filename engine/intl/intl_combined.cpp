// The combined calls: one entry for each conversion, choosing the value kind.
#include <algorithm>
#include <cstring>
#include <limits>

#include "engine/intl.h"
#include "intl/intl_text.h"

namespace {

// These bytes must stay the same as the invalid key that Intl_IndexToNRec tests for, or it would
// decode them as a number.
void InvalidKey(unsigned char* key) {
    key[0] = 2;
    key[1] = 0x00;
    key[2] = 0x01;
}

// The integer part of a normalized number text; saturates at the 32-bit range.
int32_t IntegerPart(const NRec& n) {
    const int len = n.text[0];
    const unsigned char* t = n.text + 1;
    const bool negative = len > 0 && t[0] == '-';
    int64_t v = 0;
    // Stops at the point, so "-12.75" gives -12, cut toward zero. Holding v at 2^32 keeps the next
    // v * 10 + 9 within 64 bits however long the text is, and 2^32 still lies beyond both 32-bit
    // limits, so the clamps below end at the right one.
    for (int i = negative ? 1 : 0; i < len && intl::IsDigit(t[i]); ++i)
        v = std::min<int64_t>(v * 10 + (t[i] - '0'), int64_t{1} << 32);
    if (negative) v = -v;
    v = std::max<int64_t>(v, std::numeric_limits<int32_t>::min());
    return static_cast<int32_t>(std::min<int64_t>(v, std::numeric_limits<int32_t>::max()));
}

}  // namespace

void WINAPI Intl_StrToIndex(uint8_t kind, const unsigned char* text, const IntlFormatRec* format,
                            unsigned char* key) {
    switch (kind) {
        case kIntlNumber: {
            NRec n;
            Intl_NumStrToNRec(text, &n, format);
            // An unclean number is keyed by the digits it kept: "12x" gets the key of 12.
            return Intl_NRecToIndex(&n, key);
        }
        case kIntlDate: {
            DRec d;
            // The 1 puts one- and two-digit years in 1900-1999, so the key of such a date doesn't
            // change with the clock. A date typed without a year still takes the current one.
            Intl_DateStrToDRec(text, &d, format, 1);
            return Intl_DRecToIndex(&d, key);
        }
        case kIntlTime: {
            TRec t;
            Intl_TimeStrToTRec(text, &t, format);
            return Intl_TRecToIndex(&t, key);
        }
        default:
            return InvalidKey(key);
    }
}

void WINAPI Intl_IndexToStr(uint8_t kind, const unsigned char* key, const IntlFormatRec* format,
                            unsigned char* text) {
    switch (kind) {
        case kIntlNumber: {
            NRec n;
            // Parentheses don't survive the key: "(5)" is keyed as -5 and comes back as "-5".
            Intl_IndexToNRec(key, &n);
            return Intl_NRecToNumStr(&n, text, format);
        }
        case kIntlDate: {
            DRec d;
            // The decoded record has no separator and no long-year flag, so the format's separator
            // is used and 1925 is written as "25".
            Intl_IndexToDRec(key, &d);
            return Intl_DRecToDateStr(&d, text, format);
        }
        case kIntlTime: {
            TRec t;
            Intl_IndexToTRec(key, &t);
            return Intl_TRecToTimeStr(&t, text, format);
        }
        default:
            // The + 1 takes the length byte along; memmove lets text overlap key.
            std::memmove(text, key, key[0] + 1);
    }
}

void WINAPI Intl_StrToInt(uint8_t kind, const unsigned char* text, const IntlFormatRec* format,
                          int32_t* value) {
    switch (kind) {
        case kIntlDate: {
            // The fields as they are: an empty or invalid date (fields 0) gives -365.
            DRec d;
            Intl_DateStrToDRec(text, &d, format, 1);
            return Intl_DRecToDays(&d, value);
        }
        case kIntlTime: {
            TRec t;
            Intl_TimeStrToTRec(text, &t, format);
            return Intl_TRecToSeconds(&t, value);
        }
        default: {
            NRec n;
            // The state isn't looked at: empty text gives 0, and a lone true letter gives 1
            // because the parser stores it as "1".
            Intl_NumStrToNRec(text, &n, format);
            *value = IntegerPart(n);
        }
    }
}

void WINAPI Intl_IntToStr(uint8_t kind, int32_t value, const IntlFormatRec* format,
                          unsigned char* text) {
    switch (kind) {
        case kIntlDate: {
            DRec d;
            // Values below 1 or past the year 3000 give an invalid record, which is written as
            // "?".
            Intl_DaysToDRec(value, &d);
            return Intl_DRecToDateStr(&d, text, format);
        }
        case kIntlTime: {
            TRec t;
            Intl_SecondsToTRec(value, &t);
            return Intl_TRecToTimeStr(&t, text, format);
        }
        default: {
            NRec n;
            intl::PStrWriter(n.text).PutDecimal(value);
            n.state = kNumValid;
            Intl_NRecToNumStr(&n, text, format);
        }
    }
}

void WINAPI Intl_XlatString(uint8_t kind, const IntlFormatRec* source, const IntlFormatRec* target,
                            unsigned char* text) {
    switch (kind) {
        case kIntlNumber:
            // One pass with an else, so no character is mapped twice: with the two separators
            // swapped between formats, "1.234,5" becomes "1,234.5".
            for (int i = 1; i <= text[0]; ++i) {
                if (text[i] == source->decimalSeparator)
                    text[i] = target->decimalSeparator;
                else if (text[i] == source->thousandsSeparator)
                    text[i] = target->thousandsSeparator;
            }
            return;
        case kIntlDate: {
            DRec d;
            // The record holds all that is needed before text is overwritten. It also keeps the
            // typed separator and whether the year was long, so a typed 1925 stays four digits.
            Intl_DateStrToDRec(text, &d, source, 1);
            return Intl_DRecToDateStr(&d, text, target);
        }
        case kIntlTime: {
            TRec t;
            Intl_TimeStrToTRec(text, &t, source);
            return Intl_TRecToTimeStr(&t, text, target);
        }
        default:
            return;
    }
}
