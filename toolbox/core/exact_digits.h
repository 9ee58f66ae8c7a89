// The exact decimal expansion of a finite double, for the text and decimal
// conversions, which round on the exact digits rather than on an already
// rounded string.
#pragma once

#include <string>

namespace tb {

// |x| = d0.d1d2... x 10^exponent; `digits` holds every significant digit
// (at most 767) without trailing zeros, "0" with exponent 0 for a zero.
struct ExactDigits {
    std::string digits;
    int exponent = 0;

    // The digit standing for 10^place, '0' where the expansion has none.
    char At(long place) const {
        const long i = static_cast<long>(exponent) - place;
        return i >= 0 && i < static_cast<long>(digits.size()) ? digits[i] : '0';
    }
};

ExactDigits ExactDecimal(double x);

// Rounds `kept` (decimal digits) half up on `firstDropped`, when `halfUp`;
// otherwise the dropped digits are simply cut off. Returns true when a carry
// ran out of the first digit: `kept` is then "1" followed by zeros, one longer.
bool RoundDigits(std::string& kept, char firstDropped, bool halfUp);

// True when the current rounding direction rounds digit strings half up (to
// nearest and upward); downward and toward zero cut them off.
bool DigitsRoundHalfUp();

}  // namespace tb
