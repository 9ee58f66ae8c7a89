// The number, date and time formats built from the system's locale: the
// system's format record and names record, the locale defaults beside
// them, and the stored form of a names record.
//
// The system record itself is SystemFormat() (records/value_accessors.h);
// BuildSystemFormats fills it. Every locale text is read in the Windows
// character set and mapped to the program's (Macintosh) set; a value the
// system cannot deliver takes the value of English (United States), so a
// file never stores a record with holes.
//
// Thread: the program's main thread only.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/intl.h"

// ---- The names record ------------------------------------------------------------------
//
// Stored under the catalogue key (2, 16), 606 bytes, integers big-endian:
//   0    2        abbreviation length (leading characters of a name that form
//                 its short form)
//   2    7 x 16   day names, Sunday first, length-prefixed (at most 15)
//   114  12 x 16  month names, January first
//   306  8 x 32   quarter names, length-prefixed (at most 30; the eighth
//                 slot's last byte is the next field's first)
//   561  5        long-date element codes by slot (kLongDate*)
//   566  5 x 8    per slot the literal after its element (slot 0: the text
//                 before the first), length-prefixed (at most 7)
constexpr size_t kFormatNamesBytes = 606;
constexpr size_t kNameSlot = 16, kQuarterSlot = 32, kLiteralSlot = 8;
constexpr size_t kLongDateSlots = 5;

// Long-date element codes.
enum : uint8_t {
    kLongDateNone = 0,
    kLongDateDay = 1,
    kLongDateWeekday = 3,
    kLongDateMonth = 4,
    kLongDateMonthName = 6,
    kLongDateYear = 8,
};

struct FormatNames {
    int16_t abbreviationLength = 0;
    std::array<std::array<uint8_t, kNameSlot>, 7> days{};
    std::array<std::array<uint8_t, kNameSlot>, 12> months{};
    std::array<std::array<uint8_t, kQuarterSlot - 1>, 8> quarters{};
    std::array<uint8_t, kLongDateSlots> longDateCodes{};
    std::array<std::array<uint8_t, kLiteralSlot>, kLongDateSlots> longDateLiterals{};
};

// Field by field; texts longer than their slot are cut to it.
void WriteFormatNames(const FormatNames& names, uint8_t* out /* kFormatNamesBytes */);
void ReadFormatNames(const uint8_t* bytes /* kFormatNamesBytes */, FormatNames* names);

// The long-date pattern (Windows picture letters d, M, y; quoted text kept
// without its quotation marks) as element codes and literals; a literal
// longer than its 7 characters is cut, and a fifth element ends the parse.
void ParseLongDatePattern(std::string_view pattern, FormatNames* names);

// ---- The system's formats ------------------------------------------------------------

// Beside the record: what other code reads of the locale.
struct LocaleDefaults {
    std::array<uint8_t, 4> currency{};  // length-prefixed, at most 3 characters
    uint8_t numberFlags = 0;            // kLeadingZero, kCurrencyFirst
    uint8_t metric = 0;                 // rulers measure in centimetres
};
enum : uint8_t {
    kLeadingZero = 0x80,    // a zero before the separator of numbers below 1
    kCurrencyFirst = 0x10,  // the currency symbol stands in front
};

// Fills SystemFormat(), the system names and the locale defaults from the
// locale (start-up, and after the system's settings change).
void BuildSystemFormats();
const FormatNames& SystemFormatNames();
const LocaleDefaults& SystemLocaleDefaults();
