// How a layout object shows a Number, Date or Time value: the object's
// number, date and time formats (read from its attribute record), the
// values rebuilt in them, and the sample values of the format previews.
//
// Values arrive as stored text (length-prefixed, 256-byte buffers) and are
// parsed with the document's own format record; text that does not parse
// is left as it is (a number that does not parse shows empty). Every
// result is cut at 255 characters.
//
// Thread: the program's main thread only.
#pragma once

#include <cstddef>
#include <cstdint>

struct DocumentRecord;

// ---- The formats of a layout object ----------------------------------------------------
//
// Three records inside the object's attribute record (its words in memory
// order, as ReadObjectAttributes gives them), read field by field; a length
// byte longer than its field is cut to the field.
constexpr size_t kNumberFormatAt = 18, kDateFormatAt = 54, kTimeFormatAt = 104;
constexpr size_t kNumberFormatBytes = 36, kDateFormatBytes = 50, kTimeFormatBytes = 34;
// The attribute record's bytes up to the end of its time format.
constexpr size_t kFormatsEnd = kTimeFormatAt + kTimeFormatBytes;

// Number format options.
enum : uint16_t {
    kNumberAsEntered = 0x0001,
    kNumberThousands = 0x0002,
    kNumberSymbol = 0x0004,  // currency, or percent with kNumberPercent
    kNumberFixedPlaces = 0x0008,
    kNumberPercent = 0x0010,
    kNumberBoolean = 0x0020,
    kNumberNegativeFirst = 0x0400,  // the negative form before the symbol
    kNumberCurrencyFront = 0x0800,
    kNumberNegativeColour = 0x1000,
    kNumberZeroBlank = 0x2000,
};
// Negative forms: leading "-", trailing "-", "( )", "< >", trailing " CR"
// (5 as 0).
enum : uint8_t { kNegLeading, kNegTrailing, kNegParens, kNegAngles, kNegCredit };

// Texts are length-prefixed in their fields.
struct NumberDisplayFormat {
    uint16_t options = kNumberAsEntered;  // bytes 0-1
    uint8_t negativeForm = 0;             // byte 3
    uint8_t currency[6] = {};             // bytes 4-9, at most 5 characters
    uint8_t thousands = ',';              // bytes 10-11
    uint8_t decimal = '.';                // bytes 12-13
    uint32_t negativeColour = 0;          // bytes 14-17
    int16_t places = 0;                   // bytes 18-19; negative: tens, hundreds...
    uint8_t trueText[8] = {};             // bytes 20-27, at most 7 characters
    uint8_t falseText[8] = {};            // bytes 28-35
};

// Date styles.
enum : uint8_t {
    kDateAsEntered,
    kDateCustom,
    kDateNumeric,
    kDateShortMonth,
    kDateLongMonth,
    kDateShortWeekday,
    kDateLongWeekday,
};
// Custom element codes.
enum : uint8_t {
    kElementDay = 1,
    kElementShortWeekday,
    kElementWeekday,
    kElementMonth,
    kElementShortMonth,
    kElementMonthName,
    kElementShortYear,
    kElementYear,
    kElementShortQuarter,
    kElementQuarter,
};
// Padding of one-digit numbers.
enum : uint8_t { kPadNone, kPadZero, kPadBlank };

struct DateDisplayFormat {
    uint8_t style = kDateAsEntered;  // byte 0
    uint8_t monthPadding = 0;        // byte 2
    uint8_t dayPadding = 0;          // byte 3
    uint8_t separator = '/';         // bytes 4-5
    uint8_t elements[4] = {};        // bytes 6-9
    uint8_t literals[5][8] = {};     // bytes 10-49, at most 7 characters each
};

// Time format options.
enum : uint16_t {
    kTimeShowsHours = 0x01,
    kTimeShowsMinutes = 0x02,
    kTimeShowsSeconds = 0x04,
    kTimeAsEntered = 0x08,
    kTimeClock24 = 0x10,
    kTimeSuffixFront = 0x20,  // the 24-hour suffix
    kTimeAmPmFront = 0x40,
};

struct TimeDisplayFormat {
    uint16_t options = kTimeAsEntered;  // bytes 0-1
    uint8_t hourPadding = 0;            // byte 3
    uint8_t minutePadding = 0;          // byte 4, minutes and seconds
    uint8_t separator = ':';            // bytes 6-7
    uint8_t am[8] = {};                 // bytes 8-15, at most 7 characters
    uint8_t pm[8] = {};                 // bytes 16-23
    uint8_t suffix24[8] = {};           // bytes 24-31
};

// record: the whole attribute record.
NumberDisplayFormat ReadNumberFormat(const uint8_t* record);
DateDisplayFormat ReadDateFormat(const uint8_t* record);
TimeDisplayFormat ReadTimeFormat(const uint8_t* record);
void WriteNumberFormat(const NumberDisplayFormat& format, uint8_t* record);
void WriteDateFormat(const DateDisplayFormat& format, uint8_t* record);
void WriteTimeFormat(const TimeDisplayFormat& format, uint8_t* record);
// The colour of negative numbers of the record's number format.
uint32_t NegativeColourOf(const uint8_t* record);

// ---- Showing values --------------------------------------------------------------------

// Where a value is shown: the document whose formats show it (nil: the
// system's), the file the value is stored in (nil: the same document), and
// whether the window is in Find mode (the text is then a find request).
struct DisplayPlace {
    const DocumentRecord* document = nullptr;
    const DocumentRecord* storedIn = nullptr;
    bool findMode = false;
};

// Field types 2 (number), 3 (date) and 4 (time) are shown in the record's
// format, others left alone. Without apply, each of the record's three
// formats is first set to its leave-as-entered form in the caller's
// record. true when the number is to be drawn in the negative colour
// (NegativeColourOf) instead of the object's text colour.
bool FormatValueForDisplay(const DisplayPlace& place, uint8_t* text, uint8_t* record, uint8_t type,
                           bool apply);
// One value in one format; the number's answer as above. The
// leave-as-entered forms only re-express the stored text in the
// document's formats; "?" is always left alone.
bool FormatNumberForDisplay(const DisplayPlace& place, uint8_t* text,
                            const NumberDisplayFormat& format);
void FormatDateForDisplay(const DisplayPlace& place, uint8_t* text,
                          const DateDisplayFormat& format);
void FormatTimeForDisplay(const DisplayPlace& place, uint8_t* text,
                          const TimeDisplayFormat& format);

// A sample value of the field type for the format previews, chosen by the
// field's name (length-prefixed): a number with the document's decimal
// separator, a date or time in the document's own record, else a text
// (the longer texts with longText). out: 256 bytes.
void GetSampleValue(const DocumentRecord* document, uint8_t type, const uint8_t* name, uint8_t* out,
                    bool longText);
