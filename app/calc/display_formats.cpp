// A layout object's number, date and time formats read from and written to
// its attribute record, the choice of format by field type, the sample
// values of the format previews and the text pieces the formats share.
#include "app/calc/display_formats.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "app/calc/calc_value_stack.h"
#include "app/calc/locale_formats.h"
#include "app/calc/value_conversions.h"
#include "app/records/value_accessors.h"
#include "app/support/pascal_strings.h"
#include "app/support/resource_access.h"
#include "calc/display_text.h"

namespace display {

namespace {
constexpr int16_t kFormatTexts = 401;
}  // namespace

std::string ListText(int16_t entry) {
    uint8_t text[256];
    GetIndexedString(text, kFormatTexts, entry);
    return Text(text);
}

std::string Text(const uint8_t* text) {
    return PStrText(text);
}

void Put(const std::string& text, uint8_t* out) {
    PStrFromText(text, out);
}

// The stored length is capped at room - 1, so a length byte larger than the field cannot pull in
// the bytes after it: with room 8, a stored length of 20 yields 7 characters. The room must be at
// least 1, since 0 would wrap the cap to 255.
std::string FieldText(const uint8_t* field, uint8_t room) {
    const uint8_t n = std::min<uint8_t>(field[0], uint8_t(room - 1));
    return std::string(reinterpret_cast<const char*>(field + 1), n);
}

// Only the values 0 to 9 are padded: 7 becomes "07" with kPadZero and " 7" with kPadBlank, while
// 12 and -3 come back as plain digits under either padding.
std::string Padded(int32_t value, uint8_t padding) {
    std::string digits = std::to_string(value);
    if (value >= 0 && value < 10 && padding == kPadZero) digits.insert(0, 1, '0');
    if (value >= 0 && value < 10 && padding == kPadBlank) digits.insert(0, 1, ' ');
    return digits;
}

// The answer comes from the system locale and not from a document's format record, so it is the
// same for every document.
bool LeadingZeroWanted() {
    return (SystemLocaleDefaults().numberFlags & kLeadingZero) != 0;
}

void ReExpress(const DisplayPlace& place, uint8_t type, uint8_t* text) {
    const DocumentRecord* from = place.storedIn ? place.storedIn : place.document;
    TranslateValueFormat(from, place.document, type, text, place.findMode);
}

}  // namespace display

namespace {

// The two bytes are copied rather than read through a cast pointer because a record field need not
// be aligned; the byte order is the machine's own.
uint16_t Word(const uint8_t* p) {
    uint16_t value;
    std::memcpy(&value, p, sizeof value);
    return value;
}
void PutWord(uint16_t value, uint8_t* p) {
    std::memcpy(p, &value, sizeof value);
}

// A length-prefixed text field of room bytes, its length cut to the room.
void ReadField(const uint8_t* from, uint8_t* to, uint8_t room) {
    // The whole room is copied, including bytes behind the text, and only then is the length cut,
    // so later readers of the field stay inside it.
    std::memcpy(to, from, room);
    to[0] = std::min<uint8_t>(to[0], uint8_t(room - 1));
}

}  // namespace

// The offsets here and in WriteNumberFormat describe the same layout and have to change together.
// Byte 2 of the block is not read.
NumberDisplayFormat ReadNumberFormat(const uint8_t* record) {
    const uint8_t* p = record + kNumberFormatAt;
    NumberDisplayFormat f;
    f.options = Word(p);
    f.negativeForm = p[3];
    ReadField(p + 4, f.currency, sizeof f.currency);
    // Each separator takes up a word in the record but only its low byte is kept: 0x012C would be
    // read as 0x2C.
    f.thousands = uint8_t(Word(p + 10));
    f.decimal = uint8_t(Word(p + 12));
    std::memcpy(&f.negativeColour, p + 14, sizeof f.negativeColour);
    f.places = int16_t(Word(p + 18));
    ReadField(p + 20, f.trueText, sizeof f.trueText);
    ReadField(p + 28, f.falseText, sizeof f.falseText);
    return f;
}

void WriteNumberFormat(const NumberDisplayFormat& f, uint8_t* record) {
    uint8_t* p = record + kNumberFormatAt;
    // Clearing the block first gives the bytes that no field covers a fixed value of zero. Reading
    // a format and writing it back therefore does not preserve what byte 2 or the high bytes of
    // the separators held.
    std::memset(p, 0, kNumberFormatBytes);
    PutWord(f.options, p);
    p[3] = f.negativeForm;
    std::memcpy(p + 4, f.currency, sizeof f.currency);
    PutWord(f.thousands, p + 10);
    PutWord(f.decimal, p + 12);
    std::memcpy(p + 14, &f.negativeColour, sizeof f.negativeColour);
    // The count of places is signed and passes through the unsigned word unchanged: -1 is stored
    // as 0xFFFF and ReadNumberFormat turns it back into -1.
    PutWord(uint16_t(f.places), p + 18);
    std::memcpy(p + 20, f.trueText, sizeof f.trueText);
    std::memcpy(p + 28, f.falseText, sizeof f.falseText);
}

uint32_t NegativeColourOf(const uint8_t* record) {
    return ReadNumberFormat(record).negativeColour;
}

DateDisplayFormat ReadDateFormat(const uint8_t* record) {
    const uint8_t* p = record + kDateFormatAt;
    DateDisplayFormat f;
    f.style = p[0];
    f.monthPadding = p[2];
    f.dayPadding = p[3];
    f.separator = uint8_t(Word(p + 4));
    std::memcpy(f.elements, p + 6, sizeof f.elements);
    // The five literals lie 8 bytes apart, at offsets 10, 18, 26, 34 and 42, and each is cut to 7
    // characters.
    for (size_t i = 0; i < 5; ++i) ReadField(p + 10 + 8 * i, f.literals[i], 8);
    return f;
}

void WriteDateFormat(const DateDisplayFormat& f, uint8_t* record) {
    uint8_t* p = record + kDateFormatAt;
    std::memset(p, 0, kDateFormatBytes);
    p[0] = f.style;
    p[2] = f.monthPadding;
    p[3] = f.dayPadding;
    PutWord(f.separator, p + 4);
    std::memcpy(p + 6, f.elements, sizeof f.elements);
    // One copy writes all five literals, which works only while their rows in the struct are 8
    // bytes wide, the spacing ReadDateFormat steps by.
    std::memcpy(p + 10, f.literals, sizeof f.literals);
}

TimeDisplayFormat ReadTimeFormat(const uint8_t* record) {
    // Bytes 32 and 33 of the record are not read.
    const uint8_t* p = record + kTimeFormatAt;
    TimeDisplayFormat f;
    f.options = Word(p);
    f.hourPadding = p[3];
    f.minutePadding = p[4];
    f.separator = uint8_t(Word(p + 6));
    ReadField(p + 8, f.am, sizeof f.am);
    ReadField(p + 16, f.pm, sizeof f.pm);
    ReadField(p + 24, f.suffix24, sizeof f.suffix24);
    return f;
}

void WriteTimeFormat(const TimeDisplayFormat& f, uint8_t* record) {
    uint8_t* p = record + kTimeFormatAt;
    // Bytes 2 and 5 of the block belong to no field and stay zero after this.
    std::memset(p, 0, kTimeFormatBytes);
    PutWord(f.options, p);
    p[3] = f.hourPadding;
    p[4] = f.minutePadding;
    PutWord(f.separator, p + 6);
    std::memcpy(p + 8, f.am, sizeof f.am);
    std::memcpy(p + 16, f.pm, sizeof f.pm);
    std::memcpy(p + 24, f.suffix24, sizeof f.suffix24);
}

// Formats the text in place. Only a number passes on the result of its formatter; dates, times and
// other types return false, and other types leave the text as it is.
bool FormatValueForDisplay(const DisplayPlace& place, uint8_t* text, uint8_t* record, uint8_t type,
                           bool apply) {
    if (!apply) {
        uint8_t* number = record + kNumberFormatAt;
        // The as-entered marks go into the caller's record and remain there after the call. For
        // numbers and times the mark is added to the other options, while for dates it replaces
        // the style.
        PutWord(uint16_t(Word(number) | kNumberAsEntered), number);
        record[kDateFormatAt] = kDateAsEntered;
        uint8_t* time = record + kTimeFormatAt;
        PutWord(uint16_t(Word(time) | kTimeAsEntered), time);
    }
    switch (type) {
        case kValueNumber:
            return FormatNumberForDisplay(place, text, ReadNumberFormat(record));
        case kValueDate:
            FormatDateForDisplay(place, text, ReadDateFormat(record));
            break;
        case kValueTime:
            FormatTimeForDisplay(place, text, ReadTimeFormat(record));
            break;
        default:
            break;
    }
    return false;
}

// ---- Sample values -----------------------------------------------------------------------

namespace {

constexpr int16_t kTextSamples = 500, kNumberSamples = 501, kDateSamples = 502, kTimeSamples = 503;
constexpr int16_t kLongTextOffset = 4;

}  // namespace

void GetSampleValue(const DocumentRecord* document, uint8_t type, const uint8_t* name, uint8_t* out,
                    bool longText) {
    // The name's character codes summed as a signed 16-bit value and made
    // positive in 32 bits: -32768 has no positive 16-bit form.
    int16_t sum = 0;
    for (int i = 1; i <= name[0]; ++i) sum = int16_t(sum + name[i]);
    // The entry is always 1 to 4, and the same name gives the same entry each time. For the name
    // "ab" the sum is 97 + 98 = 195, the remainder 3 and the entry 4.
    const int32_t entry = std::abs(int32_t{sum}) % 4 + 1;
    const int16_t list = type == kValueNumber ? kNumberSamples
                         : type == kValueDate ? kDateSamples
                         : type == kValueTime ? kTimeSamples
                                              : kTextSamples;
    // The long texts follow the four short ones in the same list, so entry 4 becomes 8; the other
    // lists have no long form and ignore longText.
    const int16_t index = int16_t(entry + (list == kTextSamples && longText ? kLongTextOffset : 0));
    uint8_t sample[256];
    GetIndexedString(sample, list, index);
    const IntlFormatRec& format = FormatRecordOf(document);
    if (list == kNumberSamples) {
        std::memcpy(out, sample, size_t(sample[0]) + 1);
        // Number samples are written with a point, and each one is replaced by the decimal
        // separator of the document's format record.
        for (int i = 1; i <= out[0]; ++i)
            if (out[i] == '.') out[i] = format.decimalSeparator;
    } else if (list == kDateSamples || list == kTimeSamples) {
        // Date and time samples are held as a decimal count of seconds, which is turned into text
        // in the document's format; an entry without leading digits counts as 0.
        const int32_t seconds = std::atoi(display::Text(sample).c_str());
        TimestampToText(uint8_t(type), uint32_t(seconds), format, out);
    } else {
        std::memcpy(out, sample, size_t(sample[0]) + 1);
    }
}
