// The shell's string and byte routines: the length-prefixed string family
// (pascal_strings.h), indexed strings of the resource library
// (resource_access.h), the numeric helpers (numerics_calls.h), and byte
// blocks and formula texts.
#pragma once

#include <cstdint>

#include "app/support/numerics_calls.h"
#include "app/support/pascal_strings.h"
#include "app/support/resource_access.h"
#include "app/support/settings_calls.h"
#include "toolbox/types.h"

bool EqualBytes(const void* a, const void* b, int32_t count);
void FillBytes(void* block, int32_t count, uint8_t byte);

// For a text of up to 32,767 characters: the characters 0xB2, 0xB3 and
// 0xAD become "<=", ">=" and "<>" (outside double-quoted text when quote
// is set, everywhere otherwise); with strip every return (0x0D) is
// deleted. The handle is resized and *length follows.
void AdjustFormulaText(Handle text, int32_t* length, bool quote, bool strip);

// ---- Bytes in handles ----------------------------------------------------------------------
//
// Offsets count bytes from 0; lengths are the caller's count of the
// handle's bytes in use (at most its size).

// The first offset o with from <= o <= limit - length where the pattern's
// bytes stand; -1 when there is none (or the pattern is empty).
int32_t FindBytes(Handle h, int32_t from, int32_t limit, const uint8_t* pattern, int32_t length);
// The oldCount bytes at offset become the newCount given bytes, the handle
// resized and *length following; the offset after the new bytes, or -1
// (nothing changed) when the handle cannot grow or the run lies outside
// the length.
int32_t ReplaceBytesInHandle(Handle h, int32_t* length, const uint8_t* bytes, int32_t oldCount,
                             int32_t newCount, int32_t offset);
// Every occurrence of the pattern, from left to right, becomes the
// replacement; the search goes on after each replacement, never looking
// into one. The code set is the text's (single-byte sets compare bytes).
// False (nothing changed) when memory runs out.
bool ReplaceAllInHandle(Handle h, int32_t* length, const uint8_t* pattern, int32_t patternLength,
                        const uint8_t* replacement, int32_t replacementLength, int16_t codeSet);
// The number of occurrences ReplaceAllInHandle would replace.
int32_t CountBytes(const uint8_t* text, int32_t length, const uint8_t* pattern,
                   int32_t patternLength);
// A byte of 0x80 or above among the first length bytes.
bool HasHighBitChars(Handle h, int32_t length);

// Position before the first line and after the last of a list text.
constexpr int32_t kListStart = 0, kListEnd = 0x7FFFFFFF;
// The previous (-1), current (0) or next (+1) line of a return-separated
// text from *position: the 1-based byte position of a line's start (or any
// byte of it), kListStart before the first line, kListEnd after the last.
// *position becomes the line's 1-based start. line: 256 bytes,
// length-prefixed, cut to 254 characters. False when there is no such line.
bool GetListLine(Handle text, int16_t direction, int32_t* position, uint8_t* line);
