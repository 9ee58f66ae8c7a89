// 16.16 fixed-point arithmetic.
//
// A Fixed is a signed 32-bit value with 16 fraction bits. Results that do not
// fit saturate, never wrap: FixMul and FixRatio give 0x7FFFFFFF or 0x80000001
// (they never produce 0x80000000), FixDiv and ML_X2Fix give 0x7FFFFFFF or
// 0x80000000, Long2Fix clamps to +/-32767.0 and Fix2Long/FixRound to the
// 16-bit range.
//
// Thread: the program's main thread only.
#pragma once

#include "toolbox/types.h"

constexpr Fixed kFixedOne = 0x00010000;
constexpr Fixed kFixedMax = 0x7FFFFFFF;
constexpr Fixed kFixedMulMin = static_cast<Fixed>(0x80000001);  // FixMul/FixRatio overflow
constexpr Fixed kFixedMin = static_cast<Fixed>(0x80000000);     // FixDiv/ML_X2Fix overflow

// n as a Fixed, n clamped to -32767..32767.
QXTOOLS_API Fixed Long2Fix(int32_t n);
// Nearest integer, halves away from zero, clamped to the 16-bit range.
QXTOOLS_API int16_t Fix2Long(Fixed a);
QXTOOLS_API int16_t FixRound(Fixed a);
// a * b rounded to nearest (halves away from zero).
QXTOOLS_API Fixed FixMul(Fixed a, Fixed b);
// a / b truncated toward zero; b = 0 saturates by the sign of a, a = 0 gives 0.
QXTOOLS_API Fixed FixRatio(int16_t a, int16_t b);
// a / b truncated toward zero; b = 0 gives 0x80000000 for a negative a,
// otherwise 0x7FFFFFFF.
QXTOOLS_API Fixed FixDiv(Fixed a, Fixed b);
// a as a double.
QXTOOLS_API void ML_Fix2X(Fixed a, double* out);
// x * 65536 rounded to nearest (halves away from zero) and saturated; the
// double travels as two 32-bit halves, low first. A NaN gives 0.
QXTOOLS_API Fixed ML_X2Fix(uint32_t xLow, uint32_t xHigh);
