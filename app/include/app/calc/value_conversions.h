// Conversions between the text of a number, date or time and the forms the
// program computes with: numbers as IEEE doubles, dates as day numbers (day
// 1 is 1 January of year 1), times as seconds. Every call takes the format
// record that governs the text; a file's stored values are read and checked
// with the file's own copy (DocumentRecord::format), not the record in use.
//
// Thread: the program's main thread only.
#pragma once

#include <array>
#include <cstdint>

#include "engine/intl.h"
#include "toolbox/datetime.h"

// Value kinds, numbered as field types are; other kinds are ignored.
enum : uint8_t { kValueNumber = 2, kValueDate = 3, kValueTime = 4 };

// Codes of a typed value that does not read as its field's type.
enum : int16_t { kBadDate = 500, kBadTime = 501, kBadNumber = 502 };

// ---- Text to values -------------------------------------------------------------------

// true when the text (length-prefixed) is a valid date; *days its day number.
bool TextToDate(const uint8_t* text, int32_t* days, const IntlFormatRec& format);
// true when the text is a valid time; *seconds its seconds.
bool TextToTime(const uint8_t* text, int32_t* seconds, const IntlFormatRec& format);
// true when the text holds a number; else *value is 0.0.
bool TextToNumber(const uint8_t* text, double* value, const IntlFormatRec& format);

// 0, or kBadNumber, kBadDate or kBadTime for a value typed into a field of
// the kind; a valid date not in the record's normal form (its year filled
// in) is rewritten in place into that form. text: a 256-byte
// length-prefixed buffer.
int16_t ValidateTypedValue(uint8_t kind, const IntlFormatRec& format, uint8_t* text);

// ---- Numbers to text ------------------------------------------------------------------

// A double as 15 significant decimal digits, rounded to nearest with ties
// away from zero from its first 20 exact digits (those Num2Dec gives): the
// value is digits (read as an integer) times 10 to exponent. Zero gives the
// digits "0"; an infinity "INF" and a NaN "NAN" (length-prefixed in digits).
struct Decimal15 {
    bool negative = false;
    int16_t exponent = 0;
    std::array<uint8_t, 16> digits{};
};
Decimal15 ToDecimal15(double value);

// The display text of a number (length-prefixed, 256 bytes): plain decimal
// notation with the record's decimal separator, no exponent and no
// thousands separators, at most 15 significant digits, no zero before the
// separator of values below 1 (".5"); magnitudes below about 1E-11 give
// "0", and NaNs, infinities and magnitudes of 1E215 and above "?".
void NumberToText(const IntlFormatRec& format, double value, uint8_t* text);

// The program's error value: the quiet NaN of code 255 that marks a result
// that cannot be computed (made once at start-up by MakeErrorValue).
void MakeErrorValue();
double ErrorValue();

// ---- Dates and times ------------------------------------------------------------------

// Month, day and year of the date-time; status 0, no separator; four-digit
// years when a record is given and asks for them.
void DateTimeToDRec(const DateTimeRec& dateTime, DRec* date, const IntlFormatRec* format);
// Hour, minute and second; the 12-hour style (1) without a record or when
// the record asks for the 12-hour clock, else 2; seconds given.
void DateTimeToTRec(const DateTimeRec& dateTime, TRec* time, const IntlFormatRec* format);

// A moment (seconds since 1904) as a value of the kind: a number 0, the day
// number of a date, the seconds since midnight of a time; other kinds leave
// *value alone.
void TimestampToValue(uint8_t kind, uint32_t seconds, int32_t* value);
// The same as text: empty for a number, the date or time text (the 24-hour
// clock unless the record asks for 12 hours); other kinds leave it alone.
void TimestampToText(uint8_t kind, uint32_t seconds, const IntlFormatRec& format, uint8_t* text);
// TimestampToText of the local time now.
void CurrentDateTimeText(uint8_t kind, const IntlFormatRec& format, uint8_t* text);
