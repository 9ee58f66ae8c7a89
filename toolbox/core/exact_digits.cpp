/*
 * Prints a finite double in full and splits the text into digits and exponent, so that rounding a
 * digit string happens once, on exact digits.
 */
#include "core/exact_digits.h"

#include <charconv>
#include <cmath>

#include "toolbox/numerics.h"

namespace tb {

namespace {

// A double's exact expansion has at most 767 significant digits, so
// scientific notation with 766 digits after the point is exact.
constexpr int kExactPrecision = 766;

}  // namespace

ExactDigits ExactDecimal(double x) {
    // The longest text is 773 characters: 768 for the digits and point, then 'e', a sign and three
    // exponent digits.
    char buf[kExactPrecision + 16];
    const auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(x),
                                   std::chars_format::scientific, kExactPrecision);
    ExactDigits out;
    const char* p = buf;
    out.digits.push_back(*p++);
    if (*p == '.') ++p;
    while (p < res.ptr && *p != 'e') out.digits.push_back(*p++);
    ++p;  // 'e'
    // from_chars accepts a minus sign but not a plus.
    if (*p == '+') ++p;
    std::from_chars(p, res.ptr, out.exponent);
    const auto last = out.digits.find_last_not_of('0');
    // Zero has no nonzero digit to find, so one '0' is kept.
    out.digits.resize(last == std::string::npos ? 1 : last + 1);
    return out;
}

bool RoundDigits(std::string& kept, char firstDropped, bool halfUp) {
    if (!halfUp || firstDropped < '5') return false;
    for (auto it = kept.rbegin(); it != kept.rend(); ++it) {
        if (*it != '9') {
            ++*it;
            return false;
        }
        *it = '0';
    }
    // Only a run of nines gets here: "99" is now "00" and becomes "100".
    kept.insert(kept.begin(), '1');
    return true;
}

bool DigitsRoundHalfUp() {
    const int16_t dir = GetRound();
    return dir == kRoundToNearest || dir == kRoundUpward;
}

}  // namespace tb
