// 16.16 fixed-point arithmetic. Products and quotients are formed exactly in
// 64-bit integers on the magnitudes, then saturated, so no intermediate can
// wrap.
#include <cmath>

#include "core/number_bits.h"
#include "toolbox/fixed.h"

namespace {

// |a| without overflow: 0x80000000 for the most negative value.
uint32_t Magnitude(int32_t a) {
    return a < 0 ? 0u - static_cast<uint32_t>(a) : static_cast<uint32_t>(a);
}

// Applies the sign to a magnitude; magnitudes from 2^31 up saturate to
// 0x7FFFFFFF or 0x80000001.
Fixed SignedSaturated(uint64_t magnitude, bool negative) {
    if (magnitude > 0x7FFFFFFFu) return negative ? kFixedMulMin : kFixedMax;
    const auto m = static_cast<int32_t>(magnitude);
    return negative ? -m : m;
}

// Nearest integer of a Fixed, halves away from zero, in 16 bits.
int16_t RoundToShort(Fixed a) {
    const uint32_t m = Magnitude(a);
    const uint32_t r = (m >> 16) + ((m >> 15) & 1);  // 0..32768
    if (a < 0) return static_cast<int16_t>(-static_cast<int32_t>(r));
    return static_cast<int16_t>(r > 32767 ? 32767 : r);
}

}  // namespace

QXTOOLS_API Fixed Long2Fix(int32_t n) {
    if (n > 32767) n = 32767;
    if (n < -32767) n = -32767;
    return n * kFixedOne;
}

QXTOOLS_API int16_t Fix2Long(Fixed a) {
    return RoundToShort(a);
}

QXTOOLS_API int16_t FixRound(Fixed a) {
    return RoundToShort(a);
}

QXTOOLS_API Fixed FixMul(Fixed a, Fixed b) {
    // |a| * |b| has 32 fraction bits; adding 2^15 before dropping 16 of them
    // rounds halves away from zero.
    const uint64_t product = static_cast<uint64_t>(Magnitude(a)) * Magnitude(b);
    return SignedSaturated((product + 0x8000) >> 16, (a < 0) != (b < 0));
}

QXTOOLS_API Fixed FixRatio(int16_t a, int16_t b) {
    if (a == 0) return 0;
    if (b == 0) return a < 0 ? kFixedMulMin : kFixedMax;
    const uint64_t num = static_cast<uint64_t>(Magnitude(a)) << 16;
    return SignedSaturated(num / Magnitude(b), (a < 0) != (b < 0));
}

QXTOOLS_API Fixed FixDiv(Fixed a, Fixed b) {
    if (b == 0) return a < 0 ? kFixedMin : kFixedMax;
    // Integer division truncates toward zero, as the quotient must.
    const int64_t q = (static_cast<int64_t>(a) * kFixedOne) / b;
    if (q > kFixedMax) return kFixedMax;
    if (q < kFixedMin) return kFixedMin;
    return static_cast<Fixed>(q);
}

QXTOOLS_API void ML_Fix2X(Fixed a, double* out) {
    *out = a / 65536.0;
}

QXTOOLS_API Fixed ML_X2Fix(uint32_t xLow, uint32_t xHigh) {
    const double scaled = std::round(tb::FromHalves(xLow, xHigh) * 65536.0);
    if (std::isnan(scaled)) return 0;
    if (scaled >= 2147483647.0) return kFixedMax;
    if (scaled <= -2147483648.0) return kFixedMin;
    return static_cast<Fixed>(scaled);
}
