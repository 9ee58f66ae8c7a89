// The numerics package: IEEE doubles, the rounding direction, powers and
// financial functions, the minimal-standard random generator, and conversions
// between numbers, decimal records and text.
//
// A number taken by value travels as the two 32-bit halves of its IEEE double,
// low half first (NumLow/NumHigh split one); results come back through an out
// pointer. A NaN argument of the arithmetic calls gives the quiet NaN of code 0.
// No call reports an error; the C library's errno is left as it was.
//
// Thread: the program's main thread only.
#pragma once

#include <bit>
#include <cstdint>

#include "toolbox/fixed.h"
#include "toolbox/types.h"

inline uint32_t NumLow(double x) {
    return static_cast<uint32_t>(std::bit_cast<uint64_t>(x));
}
inline uint32_t NumHigh(double x) {
    return static_cast<uint32_t>(std::bit_cast<uint64_t>(x) >> 32);
}

// Rounding directions, as SetRound and GetRound number them.
enum : int16_t {
    kRoundToNearest = 0,
    kRoundUpward = 1,
    kRoundDownward = 2,
    kRoundTowardZero = 3,
};

// Conversion form: style 0 floating (d.ddde+x with `digits` digits, at most
// 20), style 1 fixed (`digits` digits after the point).
enum : uint8_t { kFloatDecimal = 0, kFixedDecimal = 1 };
struct DecForm {
    uint8_t style;
    int16_t digits;
};

// A decimal record: the value is -1^(sgn & 1) * significand * 10^exp, the
// significand being a length-prefixed string of up to 20 decimal digits, or
// "INF" or "NAN".
constexpr int kSigDigLen = 20;
struct Decimal {
    uint8_t sgn;
    int16_t exp;
    unsigned char sig[kSigDigLen + 1];
};

// NaN codes live in bits 43-50 of the double (just below the quiet bit), so
// they survive conversion to single precision.
constexpr int kNaNCodeShift = 43;

QXTOOLS_API void ML_XpwrY(uint32_t xLow, uint32_t xHigh, uint32_t yLow, uint32_t yHigh,
                          double* out);
// (1 + r)^n.
QXTOOLS_API void ML_Compound(uint32_t rLow, uint32_t rHigh, uint32_t nLow, uint32_t nHigh,
                             double* out);
// (1 - (1 + r)^-n) / r, or n when r is 0.
QXTOOLS_API void ML_Annuity(uint32_t rLow, uint32_t rHigh, uint32_t nLow, uint32_t nHigh,
                            double* out);
// seed = seed * 16807 mod 2147483647.
QXTOOLS_API void ML_RandomX(double* seed);

// Sets the calling thread's rounding direction; a direction outside 0..3 is
// ignored.
QXTOOLS_API void SetRound(int16_t direction);
QXTOOLS_API int16_t GetRound(void);

// x truncated toward zero, saturated to the 32-bit range; a NaN gives 0.
QXTOOLS_API int32_t Num2Longint(uint32_t xLow, uint32_t xHigh);
QXTOOLS_API void ML_Num2Double(uint32_t low, uint32_t high, double* out);
// x rounded to an integer in the current rounding direction.
QXTOOLS_API void ML_RInt(uint32_t xLow, uint32_t xHigh, double* out);
QXTOOLS_API void ML_Log2(uint32_t xLow, uint32_t xHigh, double* out);
QXTOOLS_API void ML_Ln(uint32_t xLow, uint32_t xHigh, double* out);
QXTOOLS_API void ML_Infinity(double* out);
// A positive quiet NaN carrying code & 0xFF.
QXTOOLS_API void ML_NaN(int16_t code, double* out);

// x as text into the 256-byte `out`; returns the length, or 1 for "INF" and
// "NAN". The fixed style gives fewer fraction digits when the text would pass
// 255 characters, and the floating style with 20 digits when even the integer
// digits do not fit. Digits are rounded half up in the directions to nearest
// and upward and cut off in the other two.
QXTOOLS_API int16_t Num2Str(DecForm f, uint32_t xLow, uint32_t xHigh, StringPtr out);
// s read as a C number. `work` receives the text zero-ended and must hold 256
// bytes.
QXTOOLS_API void ML_Str2Num(char* work, ConstStr255Param s, double* out);
// Floating style only: returns the style byte, leaving *out alone, for any
// other. The significand gets `digits` digits (1 to 20), cut off, not rounded.
QXTOOLS_API int16_t Num2Dec(DecForm f, uint32_t xLow, uint32_t xHigh, Decimal* out);
QXTOOLS_API void ML_Dec2Num(const Decimal* d, double* out);
