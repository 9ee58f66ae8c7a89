// Numbers as text in the system's notation: the decimal separator of the
// system's number format (SystemFormat()) outside, "." inside the program.
//
// Thread: the program's main thread only.
#pragma once

#include <cstdint>

// The length-prefixed text read as a number once its decimal separators are
// ".".
double PStrToDoubleLocal(const uint8_t* text);
// x with decimals digits after the separator (0 to 18; any other count
// means 2), the separator the system's. out: 256 bytes.
void DoubleToPStrLocal(double x, int16_t decimals, uint8_t* out);
