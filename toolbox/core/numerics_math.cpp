// Powers, compound interest, annuities, logarithms and the special values.
#include <cmath>
#include <limits>

#include "core/number_bits.h"
#include "toolbox/numerics.h"

using tb::ErrnoHold;
using tb::FromHalves;
using tb::QuietNaN;

namespace {

// A function of two doubles given as halves: NaN of code 0 when either is
// NaN, else f's value, with errno left as it was.
template <class F>
double OfTwo(uint32_t aLow, uint32_t aHigh, uint32_t bLow, uint32_t bHigh, F f) {
    const double a = FromHalves(aLow, aHigh), b = FromHalves(bLow, bHigh);
    // Tested before the call because pow can hide a NaN: pow(NaN, 0) and pow(1, NaN) both give 1.
    if (std::isnan(a) || std::isnan(b)) return QuietNaN(0);
    ErrnoHold hold;
    // The result is computed before hold is destroyed, so an errno set inside f is undone on
    // return.
    return f(a, b);
}

}  // namespace

QXTOOLS_API void ML_XpwrY(uint32_t xLow, uint32_t xHigh, uint32_t yLow, uint32_t yHigh,
                          double* out) {
    *out = OfTwo(xLow, xHigh, yLow, yHigh, [](double x, double y) { return std::pow(x, y); });
}

QXTOOLS_API void ML_Compound(uint32_t rLow, uint32_t rHigh, uint32_t nLow, uint32_t nHigh,
                             double* out) {
    *out = OfTwo(rLow, rHigh, nLow, nHigh, [](double r, double n) { return std::pow(1.0 + r, n); });
}

QXTOOLS_API void ML_Annuity(uint32_t rLow, uint32_t rHigh, uint32_t nLow, uint32_t nHigh,
                            double* out) {
    *out = OfTwo(rLow, rHigh, nLow, nHigh, [](double r, double n) {
        // A zero rate would divide 0 by 0, so the limit n is returned. With r = 0.1 and n = 2: (1
        // - 1/1.21) / 0.1, about 1.7355.
        return r == 0.0 ? n : (1.0 - std::pow(1.0 + r, -n)) / r;
    });
}

QXTOOLS_API int32_t Num2Longint(uint32_t xLow, uint32_t xHigh) {
    const double t = std::trunc(FromHalves(xLow, xHigh));
    // NaN fails both range tests below and would reach the cast, which is undefined for it.
    if (std::isnan(t)) return 0;
    if (t >= 2147483648.0) return std::numeric_limits<int32_t>::max();
    // Exactly -2147483648 still fits and goes on to the cast; infinities are pinned by these two
    // tests.
    if (t < -2147483648.0) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(t);
}

QXTOOLS_API void ML_Num2Double(uint32_t low, uint32_t high, double* out) {
    *out = FromHalves(low, high);
}

// Rounds in the current rounding mode; under the default one ties go to even, so 2.5 gives 2 and
// 3.5 gives 4.
QXTOOLS_API void ML_RInt(uint32_t xLow, uint32_t xHigh, double* out) {
    const double x = FromHalves(xLow, xHigh);
    *out = std::isnan(x) ? QuietNaN(0) : std::nearbyint(x);
}

QXTOOLS_API void ML_Log2(uint32_t xLow, uint32_t xHigh, double* out) {
    const double x = FromHalves(xLow, xHigh);
    ErrnoHold hold;
    *out = std::isnan(x) ? QuietNaN(0) : std::log2(x);
}

// Zero gives minus infinity and a negative number the library's own NaN, not one built by
// QuietNaN.
QXTOOLS_API void ML_Ln(uint32_t xLow, uint32_t xHigh, double* out) {
    const double x = FromHalves(xLow, xHigh);
    ErrnoHold hold;
    *out = std::isnan(x) ? QuietNaN(0) : std::log(x);
}

QXTOOLS_API void ML_Infinity(double* out) {
    *out = std::numeric_limits<double>::infinity();
}

// Only the low eight bits of code are kept, so 257 gives the same NaN as 1.
QXTOOLS_API void ML_NaN(int16_t code, double* out) {
    *out = QuietNaN(code);
}
