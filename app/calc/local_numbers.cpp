// Numbers to and from text with the system's decimal separator.
#include "app/calc/local_numbers.h"

#include <cstring>

#include "app/records/value_accessors.h"
#include "app/support/numerics_calls.h"
#include "toolbox/numerics.h"

namespace {

// Converts numbers to and from length-prefixed text by swapping the system's decimal separator
// with the '.' that the library conversions use.
constexpr int16_t kMostDecimals = 18;
constexpr int16_t kDefaultDecimals = 2;

void ReplaceAll(uint8_t* s, uint8_t from, uint8_t to) {
    for (int i = 1; i <= s[0]; ++i)
        if (s[i] == from) s[i] = to;
}

}  // namespace

double PStrToDoubleLocal(const uint8_t* text) {
    // Works on a copy, so the caller's text keeps its separator.
    uint8_t copy[256];
    std::memcpy(copy, text, 1u + text[0]);
    ReplaceAll(copy, SystemFormat().decimalSeparator, '.');
    return PStrToDouble(copy);
}

void DoubleToPStrLocal(double x, int16_t decimals, uint8_t* out) {
    // Out-of-range places become 2, not the nearest limit: 19 gives 2, not 18.
    if (decimals < 0 || decimals > kMostDecimals) decimals = kDefaultDecimals;
    Num2Str(DecForm{kFixedDecimal, decimals}, NumLow(x), NumHigh(x), out);
    ReplaceAll(out, '.', SystemFormat().decimalSeparator);
}
