// MulDiv: scaling by a fraction without intermediate overflow.
#pragma once

#include "win/types.h"

extern "C" {

// nNumber * nNumerator / nDenominator with a 64-bit product, rounded to
// nearest (halves away from 0); -1 when nDenominator is 0 or the result does
// not fit in 32 bits.
WINBASEAPI int WINAPI MulDiv(int nNumber, int nNumerator, int nDenominator);

}  // extern "C"
