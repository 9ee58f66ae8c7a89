// Text conversions of Number, Date and Time values: parsing typed text into a
// value record and formatting it back by a file's international format, day
// numbers and second counts, and the byte-comparable index keys under which
// values are indexed and sorted.
//
// All text is length-prefixed (length byte, up to 255 bytes) in the Macintosh
// character set; output strings and keys need room for 256 bytes. Blanks are
// the space 0x20 and the non-breaking space 0xCA. Bad text never fails a
// call: it shows in the record's state, which formatting turns into "?" and
// the key calls into the invalid key.
//
// Thread: the program's main thread only (the engine's tables and cache are
// process-wide and unguarded).
#pragma once

#include <cstddef>
#include <cstdint>

#include "win/types.h"

// Value kinds, numbered as the field types.
enum : uint8_t { kIntlNumber = 2, kIntlDate = 3, kIntlTime = 4 };

// The international format record, 50 bytes, all single bytes: the in-memory
// layout is the stored one, so plug-ins and the main program pass it by
// address. Files store it through WriteIntlFormatRec/ReadIntlFormatRec, under
// the key 2/13 (docs/FILE_FORMAT.md).
struct IntlFormatRec {
    uint8_t length;         // bytes that follow: 49; below 49 an older record without
                            // the Boolean letters (the defaults "YyTt"/"NnFf" apply)
    uint8_t language;       // index and sort language (not read here)
    uint8_t listSeparator;  // (not read here)
    uint8_t thousandsSeparator;
    uint8_t decimalSeparator;
    uint8_t dateOrder;      // 0 MDY, 1 DMY, 2 YMD, 3 MYD, 4 DYM, 5 YDM
    uint8_t dateSeparator;  // written between date fields; 0 writes none
    uint8_t timeSeparator;
    uint8_t morningSuffix[6];  // length byte and up to 5 characters
    uint8_t eveningSuffix[6];  // length byte and up to 5 characters
    uint8_t hour24Suffix[10];  // length byte and up to 9 characters
    uint8_t monthLeadingZero;  // leading-zero and clock flags: non-zero = yes
    uint8_t dayLeadingZero;
    uint8_t fourDigitYears;  // read by callers only (they set DRec::longYear)
    uint8_t hourLeadingZero;
    uint8_t twelveHourClock;    // 12-hour clock; 0 = 24-hour
    uint8_t keepDateSeparator;  // non-zero: write a date with the separator it was typed with
    uint8_t codeSet;            // (not read here)
    uint8_t zero;               // always 0
    uint8_t trueLetters[6];     // length byte and up to 5 characters, e.g. "YyTt"
    uint8_t falseLetters[6];    // e.g. "NnFf"
};

constexpr uint8_t kIntlFormatLength = 49;
constexpr size_t kIntlFormatBytes = 1 + kIntlFormatLength;
static_assert(sizeof(IntlFormatRec) == kIntlFormatBytes);
static_assert(offsetof(IntlFormatRec, morningSuffix) == 8);
static_assert(offsetof(IntlFormatRec, monthLeadingZero) == 30);
static_assert(offsetof(IntlFormatRec, trueLetters) == 38);
static_assert(offsetof(IntlFormatRec, falseLetters) == 44);

// NRec states.
enum : uint8_t {
    kNumValid = 0,
    kNumParenthesized = 1,  // valid negative written in parentheses; formatted so again
    kNumEmpty = 2,
    kNumUnclean = 3,  // other characters, blanks only or a Boolean letter; digits kept
    kNumInvalid = 4,  // as 3, and the text began with NUL
};

// A number as normalized text: optional "-", digits, at most one "." as the
// point, no leading zeros before the point (".5"), no trailing zeros after it,
// zero as "0". Parsing writes at most 120 characters.
struct NRec {
    uint8_t text[256];  // length-prefixed
    uint8_t state;
};

// DRec states.
enum : uint8_t {
    kDateValid = 0,
    kDateYearFilledIn = 1,  // valid; the year was not typed and came from today's date
    kDateEmpty = 2,
    kDateAllZero = 3,  // month, day and year typed as zero
    kDateInvalid = 4,
};

struct DRec {
    int16_t month;  // 1-12
    int16_t day;    // 1-31
    int16_t year;   // 1-3000
    uint8_t state;
    uint8_t longYear;   // 1: year typed with more than two digits, or four-digit years wanted
    uint8_t separator;  // first separator found when parsing, 0 for none
};

// TRec states.
enum : uint8_t {
    kTimeValid = 0,
    kTime12Hour = 1,  // a morning or evening suffix was typed
    kTime24Hour = 2,  // the 24-hour suffix was typed
    kTimeEmpty = 3,
    kTimeInvalid = 4,
};

// A negative time has all three fields negative. Empty and invalid times hold
// hours -32767, minutes 0, seconds 0, fieldsGiven 2.
struct TRec {
    int16_t hours;
    int16_t minutes;
    int16_t seconds;
    uint8_t state;
    uint8_t fieldsGiven;  // 0 hours, 1 hours and minutes, 2 hours, minutes and seconds
};

constexpr int16_t kNoHours = -32767;

// Day numbers: 1 is 1 January of year 1 (proleptic Gregorian); 1 January 1904
// is 695056. Second counts: hours x 3600 + minutes x 60 + seconds.
//
// Index keys are length-prefixed; their byte-wise order (a prefix first) is the
// values' order. Empty values have the empty key (length 0); the invalid key
// 0x00 0x01 sorts before every valid key. Their bytes: index_keys.cpp; where
// files hold them: docs/FILE_FORMAT.md.

QX_EXPORT void WINAPI Intl_NumStrToNRec(const unsigned char* text, NRec* out,
                                        const IntlFormatRec* format);
QX_EXPORT void WINAPI Intl_NRecToNumStr(const NRec* number, unsigned char* out,
                                        const IntlFormatRec* format);
QX_EXPORT void WINAPI Intl_NRecToIndex(const NRec* number, unsigned char* key);
QX_EXPORT void WINAPI Intl_IndexToNRec(const unsigned char* key, NRec* out);

// use1900: two-digit years lie in 1900-1999; otherwise near the current year.
QX_EXPORT void WINAPI Intl_DateStrToDRec(const unsigned char* text, DRec* out,
                                         const IntlFormatRec* format, uint8_t use1900);
QX_EXPORT void WINAPI Intl_DRecToDateStr(const DRec* date, unsigned char* out,
                                         const IntlFormatRec* format);
QX_EXPORT void WINAPI Intl_DaysToDRec(int32_t days, DRec* out);
QX_EXPORT void WINAPI Intl_DRecToDays(const DRec* date, int32_t* days);
QX_EXPORT void WINAPI Intl_DRecToIndex(const DRec* date, unsigned char* key);
QX_EXPORT void WINAPI Intl_IndexToDRec(const unsigned char* key, DRec* out);

QX_EXPORT void WINAPI Intl_TimeStrToTRec(const unsigned char* text, TRec* out,
                                         const IntlFormatRec* format);
QX_EXPORT void WINAPI Intl_TRecToTimeStr(const TRec* time, unsigned char* out,
                                         const IntlFormatRec* format);
QX_EXPORT void WINAPI Intl_SecondsToTRec(int32_t seconds, TRec* out);
QX_EXPORT void WINAPI Intl_TRecToSeconds(const TRec* time, int32_t* seconds);
QX_EXPORT void WINAPI Intl_TRecToIndex(const TRec* time, unsigned char* key);
QX_EXPORT void WINAPI Intl_IndexToTRec(const unsigned char* key, TRec* out);

// Combined calls by value kind (kIntlNumber, kIntlDate, kIntlTime).
QX_EXPORT void WINAPI Intl_StrToIndex(uint8_t kind, const unsigned char* text,
                                      const IntlFormatRec* format, unsigned char* key);
QX_EXPORT void WINAPI Intl_IndexToStr(uint8_t kind, const unsigned char* key,
                                      const IntlFormatRec* format, unsigned char* text);
QX_EXPORT void WINAPI Intl_StrToInt(uint8_t kind, const unsigned char* text,
                                    const IntlFormatRec* format, int32_t* value);
QX_EXPORT void WINAPI Intl_IntToStr(uint8_t kind, int32_t value, const IntlFormatRec* format,
                                    unsigned char* text);
// Rewrites a value's text (in place) from the source format to the target's.
QX_EXPORT void WINAPI Intl_XlatString(uint8_t kind, const IntlFormatRec* source,
                                      const IntlFormatRec* target, unsigned char* text);

// The stored form of a format record: 1 + length bytes. Reading takes at most
// `size` bytes and no more than the record's own length says; the fields an
// older, shorter record lacks read as 0. Writing writes 1 + format->length
// bytes (at most 50) and returns that count.
QX_EXPORT void ReadIntlFormatRec(const uint8_t* bytes, size_t size, IntlFormatRec* out);
QX_EXPORT size_t WriteIntlFormatRec(const IntlFormatRec* format, uint8_t* out);
