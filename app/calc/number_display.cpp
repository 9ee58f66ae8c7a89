// A number shown in a layout object's number format: the stored text
// normalised, then rebuilt as digit text (rounding on the digits, never in
// binary) with grouping, the negative form and the symbol.
#include <cstring>
#include <string>

#include "app/calc/calc_value_stack.h"
#include "app/calc/display_formats.h"
#include "app/calc/value_conversions.h"
#include "calc/display_text.h"

namespace {

// The digits of a normalised number split at its point, without its sign.
struct Digits {
    // Empty for a value below 1 written without a leading zero, as in ".5".
    std::string whole;
    std::string fraction;
};

Digits Split(const std::string& text) {
    const size_t point = text.find('.');
    // Without a point everything is the whole part and the fraction stays empty.
    if (point == std::string::npos) return {text, {}};
    return {text.substr(0, point), text.substr(point + 1)};
}

// Moves the point two places to the right; leading zeros go.
void Percent(Digits* d) {
    while (d->fraction.size() < 2) d->fraction.push_back('0');
    // ".05" becomes "5" with no fraction, and ".001" an empty whole part with the fraction "1".
    d->whole += d->fraction.substr(0, 2);
    d->fraction.erase(0, 2);
    const size_t first = d->whole.find_first_not_of('0');
    d->whole.erase(0, first == std::string::npos ? d->whole.size() : first);
}

// Adds one to the digit text; false when the carry runs out of digits.
bool CarryInto(std::string* digits) {
    // Runs from the last digit: "199" becomes "200". "99" becomes "00" and returns false, so the
    // caller has to put a 1 in front; empty text returns false too.
    for (size_t i = digits->size(); i-- > 0;) {
        if ((*digits)[i] != '9') {
            ++(*digits)[i];
            return true;
        }
        (*digits)[i] = '0';
    }
    return false;
}

// n places, half up on the digits; negative n rounds to tens, hundreds...
void FixPlaces(Digits* d, int32_t n) {
    // Nothing to round: the fraction is only padded with zeros to n places.
    if (n >= 0 && d->fraction.size() <= size_t(n)) {
        d->fraction.append(size_t(n) - d->fraction.size(), '0');
        return;
    }
    const std::string all = d->whole + d->fraction;
    // The number of leading digits that survive. "12.345" to 2 places keeps 4 of "12345"; the next
    // digit, 5, rounds "1234" up to "1235", giving "12.35".
    const int64_t keep = int64_t(d->whole.size()) + n;
    std::string kept = keep > 0 ? all.substr(0, size_t(keep)) : std::string();
    int64_t point = int64_t(d->whole.size());
    // With keep at 0 the first digit still decides: "57" to hundreds becomes "100". Below 0 the
    // value is too small to round up and ends as "0".
    const bool roundUp = keep >= 0 && size_t(keep) < all.size() && all[size_t(keep)] >= '5';
    if (roundUp && !CarryInto(&kept)) {
        kept.insert(0, 1, '1');
        // The added 1 lengthens the whole part: "9.96" to 1 place goes from "99" to "100", and the
        // point moves along to give "10.0".
        ++point;
    }
    if (n >= 0) {
        d->whole = kept.substr(0, size_t(point));
        d->fraction = kept.substr(size_t(point));
        return;
    }
    d->fraction.clear();
    if (kept.empty())
        d->whole = "0";
    else
        d->whole = kept + std::string(size_t(-n), '0');
}

void Group(std::string* whole, uint8_t separator) {
    if (whole->size() < 4) return;
    // Inserts from the right, so positions still to come do not shift: "1234567" gets separators
    // at 4 and then 1. The min stops the unsigned position at 0 instead of letting it wrap.
    for (size_t at = whole->size() - 3; at > 0; at -= std::min<size_t>(at, 3))
        whole->insert(at, 1, char(separator));
}

bool AllZero(const Digits& d) {
    return d.whole.find_first_not_of('0') == std::string::npos &&
           d.fraction.find_first_not_of('0') == std::string::npos;
}

void ApplyNegative(std::string* text, uint8_t form) {
    using namespace display;
    switch (form) {
        case kNegTrailing:
            *text += ListText(kMinusText);
            break;
        case kNegParens:
        case kNegAngles: {
            const std::string pair = ListText(form == kNegParens ? kParensText : kAnglesText);
            // The pair has to be exactly two characters, opening and closing; otherwise the text
            // stays without a negative mark.
            if (pair.size() == 2) *text = pair[0] + *text + pair[1];
            break;
        }
        case kNegCredit:
            *text += ListText(kCreditText);
            break;
        default:
            *text = ListText(kMinusText) + *text;
            break;
    }
}

void ApplySymbol(std::string* text, const NumberDisplayFormat& f, bool percent) {
    // Percent is tested first, so its sign goes behind the number even when the currency-in-front
    // option is set.
    if (percent)
        *text += display::ListText(display::kPercentText);
    else if (f.options & kNumberCurrencyFront)
        *text = display::FieldText(f.currency, sizeof f.currency) + *text;
    else
        *text += display::FieldText(f.currency, sizeof f.currency);
}

}  // namespace

// Rewrites text in place and returns true only when a negative sign is shown and the format asks
// for the negative colour. Number text is normalised, split into digits, scaled for percent,
// rounded, grouped and then given its sign and symbol. The early exits all return false.
bool FormatNumberForDisplay(const DisplayPlace& place, uint8_t* text,
                            const NumberDisplayFormat& f) {
    if (text[0] == 1 && text[1] == '?') return false;
    if (f.options & kNumberAsEntered) {
        display::ReExpress(place, kValueNumber, text);
        return false;
    }
    // Leading tabs are set aside so the conversion does not see them; the last step puts them back
    // in front.
    int tabs = 0;
    while (tabs < text[0] && text[1 + tabs] == '\t') ++tabs;
    uint8_t rest[256];
    rest[0] = uint8_t(text[0] - tabs);
    std::memcpy(rest + 1, text + 1 + tabs, rest[0]);
    NRec number;
    Intl_NumStrToNRec(rest, &number, &FormatRecordOf(place.document));
    std::string value = display::Text(number.text);
    if (value.empty()) {
        text[0] = 0;
        return false;
    }
    // Comes before the blank-zero test, so a zero with both options shows the false text.
    if (f.options & kNumberBoolean) {
        const uint8_t* shown = value == "0" ? f.falseText : f.trueText;
        display::Put(display::FieldText(shown, sizeof f.trueText), text);
        return false;
    }
    // Looks at the value before rounding, so 0.004 at two places is not blanked.
    if ((f.options & kNumberZeroBlank) && value == "0") {
        text[0] = 0;
        return false;
    }
    const bool negative = value[0] == '-';
    if (negative) value.erase(0, 1);
    const bool symbol = (f.options & kNumberSymbol) != 0;
    const bool percent = symbol && (f.options & kNumberPercent);
    Digits d = Split(value);
    if (percent) Percent(&d);
    if (f.options & kNumberFixedPlaces) FixPlaces(&d, f.places);
    // Decided after rounding, so -0.004 at two places shows no sign, and before grouping, whose
    // separators AllZero would not count as zeros.
    const bool showNegative = negative && !AllZero(d);
    // Has to follow the rounding, which counts every character of the whole part as a digit.
    if (f.options & kNumberThousands) Group(&d.whole, f.thousands);
    // A value below 1 rounded to no places would otherwise show nothing.
    if (d.whole.empty() && (d.fraction.empty() || display::LeadingZeroWanted())) d.whole = "0";
    std::string shown = d.whole;
    if (!d.fraction.empty()) shown += char(f.decimal) + d.fraction;
    // The order decides what encloses what: with parentheses and "$" in front, negative first
    // gives "$(5)", otherwise "($5)".
    const bool negativeFirst = (f.options & kNumberNegativeFirst) != 0;
    if (showNegative && negativeFirst) ApplyNegative(&shown, f.negativeForm);
    if (symbol) ApplySymbol(&shown, f, percent);
    if (showNegative && !negativeFirst) ApplyNegative(&shown, f.negativeForm);
    display::Put(std::string(size_t(tabs), '\t') + shown, text);
    return showNegative && (f.options & kNumberNegativeColour);
}
