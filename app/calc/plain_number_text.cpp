// Plain number texts read by one division of two exact doubles.
#include "app/calc/plain_number_text.h"

#include <charconv>
#include <cmath>

namespace {

// Fifteen digits stay below 2^53, so the digits make an exact double; and
// 10^15 is exact too, so their quotient is the correctly rounded value, as
// a correctly rounded decimal conversion of the same text gives.
constexpr int kMostDigits = 15;
constexpr double kPowersOfTen[kMostDigits + 1] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                                  1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};

bool IsDigit(uint8_t c) {
    return c >= '0' && c <= '9';
}

}  // namespace

bool ReadPlainNumberText(const uint8_t* text, uint8_t decimalSeparator, double* value) {
    if (decimalSeparator != '.' && decimalSeparator != ',') return false;
    const int n = text[0];
    int i = 1;
    const bool negative = n >= 1 && text[1] == '-';
    if (negative) ++i;
    uint64_t digits = 0;
    int count = 0, fraction = 0;
    bool point = false;
    for (; i <= n; ++i) {
        const uint8_t c = text[i];
        if (IsDigit(c)) {
            if (++count > kMostDigits) return false;
            digits = digits * 10 + uint64_t(c - '0');
            if (point) ++fraction;
        } else if (c == decimalSeparator && !point && count > 0 && i < n && IsDigit(text[i + 1])) {
            point = true;
        } else {
            return false;
        }
    }
    if (count == 0) return false;
    // Zero has no sign, as the general parse normalises it.
    const double magnitude = double(digits) / kPowersOfTen[fraction];
    *value = negative && digits != 0 ? -magnitude : magnitude;
    return true;
}

bool WritePlainWholeNumber(double value, uint8_t* text) {
    if (!(std::fabs(value) < kPowersOfTen[kMostDigits]) || value != std::trunc(value)) return false;
    // Exact in 64 bits; zero has no sign.
    const auto whole = static_cast<int64_t>(value);
    char* const first = reinterpret_cast<char*>(text + 1);
    const std::to_chars_result r = std::to_chars(first, first + 17, whole);
    text[0] = uint8_t(r.ptr - first);
    return true;
}
