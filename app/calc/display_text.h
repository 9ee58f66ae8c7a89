// Text pieces of the display formats: a value's text built in a string and
// written back as a length-prefixed text cut at 255 characters, numbers
// with their padding, and the texts of string list 401.
//
// Thread: the program's main thread only.
#pragma once

#include <cstdint>
#include <string>

#include "app/calc/display_formats.h"

namespace display {

// Entries of string list 401: the unknown value, the percent sign and the
// negative forms.
enum : int16_t {
    kUnknownText = 1,
    kPercentText,
    kMinusText,
    kParensText,
    kAnglesText,
    kCreditText
};
std::string ListText(int16_t entry);

std::string Text(const uint8_t* text);
// out: 256 bytes; at most 255 characters are kept.
void Put(const std::string& text, uint8_t* out);
// A length-prefixed field's text, its length cut to the field's room.
std::string FieldText(const uint8_t* field, uint8_t room);
// A number; one-digit numbers padded by zero or blank.
std::string Padded(int32_t value, uint8_t padding);
// The document's own format record's decimal point and the like are read
// through FormatRecordOf; the system's locale says whether a number below 1
// gets a zero before its point.
bool LeadingZeroWanted();
// Re-expresses a stored value in the document's formats (leave as entered).
void ReExpress(const DisplayPlace& place, uint8_t type, uint8_t* text);

}  // namespace display
