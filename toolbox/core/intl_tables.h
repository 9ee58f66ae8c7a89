// The character tables of the resource library that the international text
// calls read (internal to the toolbox library).
#pragma once

namespace tb {

// CONV 1 (lower-case forms) and CONV 2 (upper-case forms): entry c is the
// form of c in that case, or 0 when c has no case. All 0 until loaded.
const unsigned char* LowerCaseTable();
const unsigned char* UpperCaseTable();

// CONV 3: a character is blank when its class byte has kind (bits 0-3) 0 and
// group (bits 4-6) other than 1. Nothing is blank until loaded.
bool IsBlank(unsigned char c);

}  // namespace tb
