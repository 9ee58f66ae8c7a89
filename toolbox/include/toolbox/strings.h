// Length-prefixed strings: comparison in the Macintosh manner and conversion
// to and from zero-ended text.
//
// Thread: the program's main thread only.
#pragma once

#include "toolbox/types.h"

// True when equal. Unless caseSensitive, both are compared upper-cased
// (UpperString: diacritical marks kept when diacSensitive, else removed).
QXTOOLS_API Boolean EqualString(ConstStr255Param a, ConstStr255Param b, Boolean caseSensitive,
                                Boolean diacSensitive);
// Negative, 0 or positive as a sorts before, with or after b: both mapped to
// the Windows set and, unless caseSensitive, upper-cased by Windows; the
// first differing byte decides, else the shorter sorts first. Ignoring
// diacritical marks is not finished: with diacSensitive clear it reports so
// on the debug output and compares as with it set.
QXTOOLS_API int16_t RelString(ConstStr255Param a, ConstStr255Param b, Boolean caseSensitive,
                              Boolean diacSensitive);

// The length-prefixed source as zero-ended text in destination (256 bytes),
// or in place over the source when destination is null. Returns where it is.
QXTOOLS_API char* PtoCstr(unsigned char* source, char* destination);
// The zero-ended source as a length-prefixed string (cut to 255 characters)
// in destination (256 bytes), or in place when destination is null.
QXTOOLS_API unsigned char* CtoPstr(char* source, unsigned char* destination);
