// Operations on short texts: menu and button texts (mnemonics, accelerator
// texts), formula texts (comparison signs), numbers read from text and
// texts shortened with "...". Texts are length-prefixed strings of the
// Macintosh set in 256-byte buffers unless a handle is named.
//
// Thread: the program's main thread only (the width routine measures in the
// current port).
#pragma once

#include <cstdint>

#include "toolbox/types.h"

// Every "&" written twice, so that a menu or button shows it literally. The
// result stops at 255 characters before a pair that would not fit whole.
void DoubleAmpersands(uint8_t* text);
// Removes the mnemonic marks: each "&" goes and the character after it
// stays (a final "&" goes too); with keepDoubled a doubled "&&" stays as it
// is, else it becomes one "&".
void StripMnemonics(uint8_t* text, bool keepDoubled);
// Deletes everything from the first tab on (a menu item's accelerator text).
void TruncateAtTab(uint8_t* text);
// In the first *length bytes of the handle's text: the signs 0xB2, 0xB3 and
// 0xAD become "<=", ">=" and "<>" (with quoteAware, outside double-quoted
// text only); with removeReturns every return (13) is deleted. The handle
// is resized and *length follows; when it cannot grow the text is left as
// it was.
void FoldComparisonSigns(Handle text, int32_t* length, bool quoteAware, bool removeReturns);

// The decimal digits of the text as a number, every other character
// skipped; a "-" met while the value is still 0 makes it negative ("0-7"
// gives -7, "5-" gives 5). 32-bit arithmetic, wrapping.
int32_t PStrToLong(const uint8_t* text);
// A text longer than maximum keeps maximum - 3 characters and "..."; a
// maximum below 3 counts as 3.
void TruncatePStr(uint8_t* text, int16_t maximum);
// Shortens the text to width pixels in the current port's font: characters
// dropped from the end and "..." appended (not when only blanks went); when
// not even "..." fits the text becomes empty.
void TruncatePStrToWidth(uint8_t* text, int16_t width);
