// MulDiv.
#include "win/mul_div.h"

#include <cstdint>

extern "C" int WINAPI MulDiv(int nNumber, int nNumerator, int nDenominator) {
    if (nDenominator == 0) return -1;
    int64_t p = int64_t{nNumber} * nNumerator;
    int64_t d = nDenominator;
    if (d < 0) p = -p, d = -d;
    // |p| <= 2^62 and d <= 2^31: 2|p| + d cannot overflow.
    const uint64_t q = (2 * static_cast<uint64_t>(p < 0 ? -p : p) + static_cast<uint64_t>(d)) /
                       (2 * static_cast<uint64_t>(d));
    const int64_t r = p < 0 ? -static_cast<int64_t>(q) : static_cast<int64_t>(q);
    return r < INT32_MIN || r > INT32_MAX ? -1 : static_cast<int>(r);
}
