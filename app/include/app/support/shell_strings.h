// The shell's string and byte routines: the length-prefixed string family
// (pascal_strings.h), indexed strings of the resource library
// (resource_access.h), the numeric helpers (numerics_calls.h), and byte
// blocks, menu and formula texts, and return-separated lists.
#pragma once

#include <cstdint>

#include "app/support/list_lines.h"
#include "app/support/numerics_calls.h"
#include "app/support/pascal_strings.h"
#include "app/support/resource_access.h"
#include "app/support/settings_calls.h"
#include "app/support/text_operations.h"
#include "toolbox/types.h"
#include "win/windows.h"

// ---- Bytes ---------------------------------------------------------------------------------

// True when the count bytes are equal (count <= 0: true).
bool EqualBytes(const void* a, const void* b, int32_t count);
// Sets count bytes to the byte (none when count <= 0).
void FillBytes(void* block, int32_t count, uint8_t byte);
// The sum of count unsigned bytes, modulo 2^32.
uint32_t SumBytes(const void* bytes, int32_t count);
// SumBytes over the locked global block; 0 when it cannot be locked.
uint32_t SumGlobalBytes(HGLOBAL block, int32_t count);
// A filter or check procedure that accepts everything.
bool AlwaysTrue();

// ---- Bytes in handles ----------------------------------------------------------------------
//
// Offsets count bytes from 0; lengths are the caller's count of the
// handle's bytes in use (at most its size).

// The first offset o of the pattern lying wholly within [from, to) (to cut
// to the handle's size); -1 when there is none, when from >= to or the
// pattern is empty.
int32_t FindBytesInHandle(Handle h, int32_t from, int32_t to, const uint8_t* pattern,
                          int32_t length);
// The oldCount bytes at offset become the newCount given bytes, the handle
// resized and *length following; the offset after the new bytes, or -1
// (nothing changed) when the handle cannot grow or the run lies outside
// the length.
int32_t ReplaceBytesInHandle(Handle h, int32_t* length, const uint8_t* bytes, int32_t oldCount,
                             int32_t newCount, int32_t offset);
// Every occurrence of the pattern, from left to right, becomes the
// replacement; the search goes on after each replacement, never looking
// into one. False (nothing changed) when memory runs out.
bool ReplaceAllInHandle(Handle h, int32_t* length, const uint8_t* pattern, int32_t patternLength,
                        const uint8_t* replacement, int32_t replacementLength);
// The number of occurrences ReplaceAllInHandle would replace.
int32_t CountBytes(const uint8_t* text, int32_t length, const uint8_t* pattern,
                   int32_t patternLength);
// A byte of 0x80 or above among the first count bytes.
bool HasHighBitByte(Handle h, int32_t count);
