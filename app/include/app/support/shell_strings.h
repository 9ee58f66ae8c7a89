// The shell's string and byte routines over length-prefixed strings (Str255
// buffers: a length byte and up to 255 characters; results are cut at 255).
#pragma once

#include <cstdint>

#include "toolbox/types.h"

// Entry index (from 1) of string list listId of the resource library; empty
// when absent. out: 256 bytes.
void GetIndexedString(uint8_t* out, int16_t listId, int16_t index);
// The comparison form of a name, in place: upper case through the toolbox's
// case table, every run of blanks one blank, no trailing blank.
void CanonicalizeName(uint8_t* name);
// {5, 4, the number big-endian}.
void MakeIdKey(uint32_t number, uint8_t* key);

void PStrCopy(const uint8_t* source, uint8_t* destination);
void PStrConcat2(uint8_t* destination, const uint8_t* a, const uint8_t* b);
void PStrConcat3(uint8_t* destination, const uint8_t* a, const uint8_t* b, const uint8_t* c);
void PStrConcat4(uint8_t* destination, const uint8_t* a, const uint8_t* b, const uint8_t* c,
                 const uint8_t* d);
void PStrAppend(uint8_t* destination, const uint8_t* tail);
void PStrAppendChar(uint8_t* destination, uint8_t c);
// Removes count characters from position start (1-based).
void PStrDelete(uint8_t* s, int16_t start, int16_t count);
// A length-prefixed number text with "." as its decimal point as a double
// (what ML_Str2Num reads of it).
double PStrToDouble(const uint8_t* text);
// A zero-terminated text to a length-prefixed string.
void PStrCopyZ(const char* source, uint8_t* destination);
bool EqualBytes(const void* a, const void* b, int32_t count);
void FillBytes(void* block, int32_t count, uint8_t byte);
int32_t LongMin(int32_t a, int32_t b);
int32_t LongMax(int32_t a, int32_t b);

// A text of the settings store (at most 255 characters) into out (256
// bytes, zero-terminated); its length.
int32_t GetPrefString(const char* section, const char* key, const char* defaultText, char* out);

// For a text of up to 32,767 characters: the characters 0xB2, 0xB3 and
// 0xAD become "<=", ">=" and "<>" (outside double-quoted text when quote
// is set, everywhere otherwise); with strip every return (0x0D) is
// deleted. The handle is resized and *length follows.
void AdjustFormulaText(Handle text, int32_t* length, bool quote, bool strip);
