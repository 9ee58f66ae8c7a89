// Numbers as text: the fixed style (ddd.ff) and the floating style
// (sd.ddde+x), both rounded on the exact decimal digits of the double.
#include <algorithm>
#include <cmath>
#include <string>

#include "core/exact_digits.h"
#include "core/number_bits.h"
#include "toolbox/numerics.h"
#include "toolbox/pascal_string.h"

namespace {

constexpr int kMaxText = 255;        // a length-prefixed string's limit
constexpr int kMaxFloatDigits = 20;  // digits of the floating style

// '-', the integer digits (at least one) and, for frac > 0, '.' and frac
// fraction digits. A negative frac rounds to the left of the point: the
// last -frac integer digits become zeros.
std::string FixedText(const tb::ExactDigits& e, bool negative, int frac, bool halfUp) {
    const int zeros = std::max(-frac, 0);
    std::string kept;
    for (long place = std::max(e.exponent, zeros); place >= -frac; --place) kept += e.At(place);
    tb::RoundDigits(kept, e.At(-frac - 1), halfUp);
    std::string text = negative ? "-" : "";
    if (frac <= 0) return text.append(kept).append(kept == "0" ? 0 : size_t(zeros), '0');
    text.append(kept, 0, kept.size() - frac);
    if (frac > 0) text.append(".").append(kept, kept.size() - frac, std::string::npos);
    return text;
}

// Sign or blank, d.ddd with `count` digits, 'e', the exponent's sign and the
// exponent.
std::string FloatText(const tb::ExactDigits& e, bool negative, int count, bool halfUp) {
    std::string kept;
    for (long place = e.exponent; place > e.exponent - count; --place) kept += e.At(place);
    int exponent = e.exponent;
    if (tb::RoundDigits(kept, e.At(e.exponent - count), halfUp)) {
        kept.pop_back();
        ++exponent;
    }
    std::string text(1, negative ? '-' : ' ');
    text += kept[0];
    text += '.';
    text.append(kept, 1, std::string::npos);
    text += 'e';
    text += exponent < 0 ? '-' : '+';
    text += std::to_string(exponent < 0 ? -exponent : exponent);
    return text;
}

// The fixed style within 255 characters: fraction digits are given up first;
// when even the integer digits do not fit, the floating style takes over.
std::string FittedFixedText(const tb::ExactDigits& e, bool negative, int frac, bool halfUp) {
    frac = std::clamp(frac, -kMaxText, kMaxText);
    for (;;) {
        std::string text = FixedText(e, negative, frac, halfUp);
        const int excess = static_cast<int>(text.size()) - kMaxText;
        if (excess <= 0) return text;
        if (frac <= 0) return FloatText(e, negative, kMaxFloatDigits, halfUp);
        frac = std::max(frac - excess, 0);
    }
}

}  // namespace

QXTOOLS_API int16_t Num2Str(DecForm f, uint32_t xLow, uint32_t xHigh, StringPtr out) {
    const double x = tb::FromHalves(xLow, xHigh);
    if (!std::isfinite(x)) {
        SetPString({out, sizeof(Str255)}, std::isnan(x) ? "NAN" : "INF");
        return 1;
    }
    const tb::ExactDigits e = tb::ExactDecimal(x);
    const bool halfUp = tb::DigitsRoundHalfUp();
    const std::string text =
        f.style == kFloatDecimal
            ? FloatText(e, x < 0, std::clamp<int>(f.digits, 1, kMaxFloatDigits), halfUp)
            : FittedFixedText(e, x < 0, f.digits, halfUp);
    return static_cast<int16_t>(SetPString({out, sizeof(Str255)}, text));
}
