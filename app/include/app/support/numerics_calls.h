// The numerics wrappers: the toolbox's numerics package with its results
// returned, the rounding direction, and the numeric helpers every layer
// uses to turn doubles into integral values and 32-bit integers.
//
// Rounding directions: 0 to nearest, 1 upward, 2 downward, 3 toward zero
// (toolbox/numerics.h). Conversions to 32-bit integers saturate at the
// range's ends, and a NaN gives 0.
//
// Thread: the program's main thread only.
#pragma once

#include <cstdint>

#include "toolbox/numerics.h"
#include "toolbox/types.h"

// NaN codes the program makes and reads.
enum : uint8_t {
    kNaNBadLog = 36,          // a logarithm of 0 or of a negative number
    kNaNInvalidNumber = 255,  // a number that cannot be computed exactly
};

double Num2Double(double x);
double Dec2Num(const Decimal& d);
// x rounded to an integral value in the current direction.
double RInt(double x);
// x rounded in the current direction, then as a 32-bit integer.
int32_t RoundToLong(double x);
// x truncated toward zero as a 32-bit integer.
int32_t Num2Longint(double x);
double XpwrY(double x, double y);
// (1 + rate) to the power periods.
double Compound(double rate, double periods);
// (1 - (1 + rate)^-periods) / rate; periods when rate is 0.
double Annuity(double rate, double periods);
// seed = seed * 16807 mod 2147483647, in place; the new seed.
double RandomX(double* seed);
double Infinity();
// A quiet NaN carrying code.
double NaN(uint8_t code);
// The code a NaN carries; 0 for a number.
uint8_t NaNCode(double x);
// NaN(kNaNBadLog) for x <= 0, else the base-2 logarithm.
double Log2(double x);
// sin x / cos x; positive infinity where cos x is exactly 0.
double Tan(double x);
// 16.16 fixed point to a double and back.
double Fix2X(Fixed x);
Fixed X2Fix(double x);
// Directions 0 to 3: set, true; anything else: false, nothing changed.
bool SetRoundingMode(int16_t mode);
int16_t GetRoundingMode();

// x as an integral value: rounded in the current direction when that lies
// within 1e-16 of x, else truncated toward zero.
double TruncateToIntegral(double x);
// TruncateToIntegral as a 32-bit integer (saturated; a NaN gives 0).
int32_t DoubleToLong(double x);
// 1 for 0; 2 for 1 and for every negative n; 2^n for n >= 2.
double PowerOfTwo(int16_t n);
// The characters 2 to n of a length-prefixed text (n at most 7) as one
// unsigned big-endian integer, exactly; 0 for n <= 1. Texts of 8 or more
// characters cannot be exact: NaN(kNaNInvalidNumber).
double NumberFromKeyBytes(const uint8_t* text);
// A length-prefixed number text with "." as its decimal point as a double
// (what ML_Str2Num reads of it).
double PStrToDouble(const uint8_t* text);
int32_t LongMax(int32_t a, int32_t b);
int32_t LongMin(int32_t a, int32_t b);
// -1 for a negative value, else 1.
int16_t SignFromFlag(int32_t value);
