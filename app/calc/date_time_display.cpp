// Dates and times shown in a layout object's date and time formats: the
// numeric style in the record's order, the named styles over the names
// record's long-date pattern, the custom elements, and times with hidden
// units folded into the next one shown.
#include <cstdlib>
#include <string>

#include "app/calc/calc_value_stack.h"
#include "app/calc/display_formats.h"
#include "app/calc/document_formats.h"
#include "app/calc/locale_formats.h"
#include "app/calc/value_conversions.h"
#include "app/files/documents.h"
#include "app/records/value_accessors.h"
#include "calc/display_text.h"

namespace {

constexpr uint8_t kUse1900 = 1;

// This record sets the order and year form of the output; the entered text is read with
// FormatRecordOf's record instead.
const IntlFormatRec& RecordInUse(const DocumentRecord* document) {
    return document ? FormatInUse(document) : SystemFormat();
}

// 2005 gives "05" and 1998 gives "98", but a year below 1000 is written whole: 987 stays "987".
std::string ShortYear(int32_t year) {
    if (year < 1000) return std::to_string(year);
    const int32_t two = year % 100;
    return two < 10 ? "0" + std::to_string(two) : std::to_string(two);
}

// One and three digits get a leading zero: 7 becomes "07" and 987 becomes "0987".
std::string FullYear(int32_t year) {
    std::string digits = std::to_string(year);
    if (digits.size() == 1 || digits.size() == 3) digits.insert(0, 1, '0');
    return digits;
}

std::string Numeric(const DRec& date, const DateDisplayFormat& f, const IntlFormatRec& record) {
    const std::string m = display::Padded(date.month, f.monthPadding);
    const std::string d = display::Padded(date.day, f.dayPadding);
    const std::string y = record.fourDigitYears ? FullYear(date.year) : ShortYear(date.year);
    const std::string s(1, char(f.separator));
    // With "/" and no padding, 3 May 2004 is 3/5/2004 in order 1 and 2004/5/3 in order 2. Codes
    // not listed fall back to month, day, year.
    switch (record.dateOrder) {
        case 1:
            return d + s + m + s + y;
        case 2:
            return y + s + m + s + d;
        case 3:
            return m + s + y + s + d;
        case 4:
            return d + s + y + s + m;
        case 5:
            return y + s + d + s + m;
        default:
            return m + s + d + s + y;
    }
}

// One date element; unknown codes give nothing.
class Elements {
  public:
    // Keeps references, so the date, the format and the names must outlive this object.
    Elements(const DRec& date, const DateDisplayFormat& f, const FormatNames& names)
        : date_(date), format_(f), names_(names) {
        // The weekday is worked out from the day number rather than read from the record: day 1
        // gives 1, a Monday.
        int32_t days = 0;
        Intl_DRecToDays(&date, &days);
        weekday_ = days % 7;  // 0 Sunday
    }
    std::string Of(uint8_t code) const {
        // Months 1 to 12 give quarters 0 to 3. The short names fill the first four slots and the
        // long ones the next four, so May takes slot 1 or slot 5.
        const int32_t quarter = (date_.month - 1) / 3;
        switch (code) {
            case kElementDay:
                return display::Padded(date_.day, format_.dayPadding);
            case kElementShortWeekday:
                return Short(Name(names_.days[size_t(weekday_)]));
            case kElementWeekday:
                return Name(names_.days[size_t(weekday_)]);
            case kElementMonth:
                return display::Padded(date_.month, format_.monthPadding);
            case kElementShortMonth:
                // The month must be 1 to 12 here, since it is used as an index without a check.
                return Short(Name(names_.months[size_t(date_.month - 1)]));
            case kElementMonthName:
                return Name(names_.months[size_t(date_.month - 1)]);
            case kElementShortYear:
                return ShortYear(date_.year);
            case kElementYear:
                return FullYear(date_.year);
            case kElementShortQuarter:
                return Name(names_.quarters[size_t(quarter)]);
            case kElementQuarter:
                return Name(names_.quarters[size_t(quarter + 4)]);
            default:
                return {};
        }
    }

  private:
    // The slot width comes from the array type, so names of different widths each pass their own
    // limit.
    template <size_t N>
    static std::string Name(const std::array<uint8_t, N>& slot) {
        return display::FieldText(slot.data(), uint8_t(N));
    }
    std::string Short(const std::string& name) const {
        // A length of 3 cuts "Monday" to "Mon"; zero or a negative length gives an empty name.
        const size_t n = names_.abbreviationLength > 0 ? size_t(names_.abbreviationLength) : 0;
        return name.substr(0, n);
    }
    const DRec& date_;
    const DateDisplayFormat& format_;
    const FormatNames& names_;
    int32_t weekday_ = 0;
};

// The long-date pattern in a named style; an element left out drops the
// literal after it.
std::string Named(const Elements& elements, uint8_t style, const FormatNames& names) {
    // Slot 0 supplies just the opening literal; its code is not read.
    std::string out = display::FieldText(names.longDateLiterals[0].data(), kLiteralSlot);
    for (size_t slot = 1; slot < kLongDateSlots; ++slot) {
        uint8_t code = names.longDateCodes[slot];
        if (code == kElementWeekday) {
            // Skipping the rest of the turn also drops the literal: "Monday, May 3" becomes "May
            // 3" without a stray comma.
            if (style == kDateShortMonth || style == kDateLongMonth) continue;
            if (style == kDateShortWeekday) code = kElementShortWeekday;
        }
        // The short weekday style shortens the month as well.
        if (code == kElementMonthName && (style == kDateShortMonth || style == kDateShortWeekday))
            code = kElementShortMonth;
        out += elements.Of(code);
        out += display::FieldText(names.longDateLiterals[slot].data(), kLiteralSlot);
    }
    return out;
}

// Four elements stand between five literals. Unlike in Named, an element that gives nothing still
// leaves the literal after it.
std::string Custom(const Elements& elements, const DateDisplayFormat& f) {
    std::string out = display::FieldText(f.literals[0], 8);
    for (size_t i = 0; i < 4; ++i) {
        out += elements.Of(f.elements[i]);
        out += display::FieldText(f.literals[i + 1], 8);
    }
    return out;
}

}  // namespace

// The length-prefixed text is both input and output. It is read into a date record first and
// replaced at the end, so a lone "?" or a date whose state is kDateEmpty or above stays as it was.
void FormatDateForDisplay(const DisplayPlace& place, uint8_t* text, const DateDisplayFormat& f) {
    if (text[0] == 1 && text[1] == '?') return;
    if (f.style == kDateAsEntered) {
        display::ReExpress(place, kValueDate, text);
        return;
    }
    DRec date{};
    Intl_DateStrToDRec(text, &date, &FormatRecordOf(place.document), kUse1900);
    if (date.state >= kDateEmpty) return;
    if (f.style == kDateNumeric) {
        display::Put(Numeric(date, f, RecordInUse(place.document)), text);
        return;
    }
    // Declared out here because names and elements may refer to it until the text is put.
    FormatNames own;
    const DocumentRecord* d = place.document;
    const bool ownNames = d && d->useOwnFormats;
    if (ownNames) LoadFormatNames(const_cast<DocumentRecord*>(d), &own);
    const FormatNames& names = ownNames ? own : SystemFormatNames();
    const Elements elements(date, f, names);
    display::Put(f.style == kDateCustom ? Custom(elements, f) : Named(elements, f.style, names),
                 text);
}

// Reads the text into seconds, splits them into units and folds each hidden unit into the next
// smaller one before joining those shown.
void FormatTimeForDisplay(const DisplayPlace& place, uint8_t* text, const TimeDisplayFormat& f) {
    if (text[0] == 1 && text[1] == '?') return;
    if (f.options & kTimeAsEntered) {
        display::ReExpress(place, kValueTime, text);
        return;
    }
    TRec time{};
    Intl_TimeStrToTRec(text, &time, &FormatRecordOf(place.document));
    if (time.state >= kTimeEmpty) return;
    int32_t seconds = 0;
    Intl_TRecToSeconds(&time, &seconds);
    const bool clock24 = (f.options & kTimeClock24) != 0;
    // A 12-hour clock needs a time within one day: 25:00 becomes 1:00, and -1:00 becomes 23:00.
    // The added day is needed because % keeps the sign. The 24-hour clock keeps long and negative
    // times.
    if (!clock24) seconds = ((seconds % 86400) + 86400) % 86400;
    const bool negative = seconds < 0;
    // Widened first, because the lowest 32-bit value has no positive counterpart in 32 bits.
    const int64_t total = std::llabs(int64_t{seconds});
    int64_t hours = total / 3600, minutes = total / 60 % 60, secs = total % 60;
    // Taken from the whole hours before any folding, so am or pm is right even when the hours are
    // hidden.
    const bool morning = hours < 12;
    const bool showH = f.options & kTimeShowsHours, showM = f.options & kTimeShowsMinutes,
               showS = f.options & kTimeShowsSeconds;
    std::string out;
    if (showH) {
        int64_t shown = hours;
        // 13 becomes 1, while both 0 and 12 end up as 12.
        if (!clock24 && !morning) shown -= 12;
        if (!clock24 && shown == 0) shown = 12;
        out += display::Padded(int32_t(shown), f.hourPadding);
        if (showM) out += char(f.separator);
    } else {
        // With hours hidden, 1:30 shows as 90 minutes; if minutes are hidden too, they pass on as
        // 5400 seconds.
        minutes += 60 * hours;
    }
    if (showM) {
        out += display::Padded(int32_t(minutes), f.minutePadding);
        if (showS) out += char(f.separator);
    } else {
        secs += 60 * minutes;
    }
    // Seconds share the minutes' padding.
    if (showS) out += display::Padded(int32_t(secs), f.minutePadding);
    // Reached only on the 24-hour clock, as the 12-hour wrap leaves no negative time. The sign
    // goes in before the suffix is joined, so it stays next to the digits.
    if (negative) out.insert(0, 1, '-');
    const uint8_t* suffix = clock24 ? f.suffix24 : morning ? f.am : f.pm;
    const std::string s = display::FieldText(suffix, 8);
    // Each clock has its own option for putting the suffix in front.
    const bool front = (f.options & (clock24 ? kTimeSuffixFront : kTimeAmPmFront)) != 0;
    display::Put(front ? s + out : out + s, text);
}
