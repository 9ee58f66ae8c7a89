// The shell's string and byte routines: the length-prefixed string family
// (pascal_strings.h), indexed strings of the resource library
// (resource_access.h), the numeric helpers (numerics_calls.h), and keys,
// byte blocks and formula texts.
#pragma once

#include <cstdint>

#include "app/support/numerics_calls.h"
#include "app/support/pascal_strings.h"
#include "app/support/resource_access.h"
#include "app/support/settings_calls.h"
#include "toolbox/types.h"

// {5, 4, the number big-endian}.
void MakeIdKey(uint32_t number, uint8_t* key);
bool EqualBytes(const void* a, const void* b, int32_t count);
void FillBytes(void* block, int32_t count, uint8_t byte);

// For a text of up to 32,767 characters: the characters 0xB2, 0xB3 and
// 0xAD become "<=", ">=" and "<>" (outside double-quoted text when quote
// is set, everywhere otherwise); with strip every return (0x0D) is
// deleted. The handle is resized and *length follows.
void AdjustFormulaText(Handle text, int32_t* length, bool quote, bool strip);
