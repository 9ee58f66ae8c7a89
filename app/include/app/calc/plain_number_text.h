// The commonest number texts read and written without the general way: an
// optional minus, at most 15 digits, and a decimal separator followed by
// digits; whole numbers below 10^15 written as their digits.
#pragma once

#include <cstdint>

// The value of a number text of that form with the given decimal separator
// ('.' or ','), the same double the general parse and conversion give;
// false for any other text (the caller parses it the general way).
bool ReadPlainNumberText(const uint8_t* text, uint8_t decimalSeparator, double* value);

// The text of a whole number below 10^15 in magnitude (a minus and its
// digits, "0" for zero of either sign), as the general formatting gives it;
// false for any other number.
bool WritePlainWholeNumber(double value, uint8_t* text);
