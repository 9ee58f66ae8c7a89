// Decimal records: a sign byte, a decimal exponent and up to 20 significand
// digits, so that the value is +/- significand x 10^exp.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/exact_digits.h"
#include "core/number_bits.h"
#include "toolbox/numerics.h"

QXTOOLS_API int16_t Num2Dec(DecForm f, uint32_t xLow, uint32_t xHigh, Decimal* out) {
    if (f.style != kFloatDecimal) return f.style;
    const double x = tb::FromHalves(xLow, xHigh);
    out->sgn = x < 0 ? 1 : 0;
    if (!std::isfinite(x)) {
        out->exp = 0;
        out->sig[0] = 3;
        std::memcpy(out->sig + 1, std::isnan(x) ? "NAN" : "INF", 3);
        return 0;
    }
    const int count = std::clamp<int>(f.digits, 1, kSigDigLen);
    const tb::ExactDigits e = tb::ExactDecimal(x);
    out->sig[0] = static_cast<unsigned char>(count);
    for (int i = 0; i < count; ++i) out->sig[1 + i] = e.At(e.exponent - i);
    // exponent is the place of the first digit; the last digit kept stands
    // for 10^(exponent - count + 1).
    out->exp = static_cast<int16_t>(e.exponent - count + 1);
    return 0;
}

QXTOOLS_API void ML_Dec2Num(const Decimal* d, double* out) {
    // The record holds at most 20 significand characters, whatever its length
    // byte says.
    const int length = std::min<int>(d->sig[0], kSigDigLen);
    if (length == 0 || d->sig[1] == '0') {
        *out = 0.0;
        return;
    }
    std::string text(reinterpret_cast<const char*>(d->sig + 1), length);
    text += 'E';
    text += std::to_string(d->exp);
    tb::ErrnoHold hold;
    const double value = std::strtod(text.c_str(), nullptr);
    *out = (d->sgn & 1) ? -value : value;
}
