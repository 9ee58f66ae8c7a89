// Length-prefixed strings: a length byte n (0 to 255) and n characters of
// the Macintosh set; positions count from 1. Buffers are 256 bytes unless
// a routine takes a maximum.
//
// Every result is cut at 255 characters, and a routine reads no byte past
// its source's length; overlapping source and destination are allowed
// wherever a routine copies (joins read each part before writing).
//
// Thread: any; no state.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The length byte and the text; an empty source writes its length byte and
// one zero byte (so the destination holds two bytes either way).
void PStrCopy(const uint8_t* source, uint8_t* destination);
// At most maximum bytes of PStrCopy's, the length byte counting what was
// copied; nothing for a maximum below 1.
void PStrCopyMax(const uint8_t* source, uint8_t* destination, int16_t maximum);
// The destination becomes empty when the source's n + 1 bytes pass maximum,
// else PStrCopy (only the length byte of an empty source when maximum is 1).
void PStrCopyIfFits(const uint8_t* source, uint8_t* destination, int16_t maximum);
// PStrCopy, then a NUL character appended and counted.
void PStrCopyZ(uint8_t* destination, const uint8_t* source);
// A zero-ended text to a length-prefixed string.
void PStrCopyZ(const char* source, uint8_t* destination);
void PStrAppendNul(uint8_t* s);
void PStrAppendChar(uint8_t* s, uint8_t c);
// The character as the low byte of a 16-bit value.
void PStrAppendWordChar(uint8_t* s, uint16_t c);
void PStrAppend(uint8_t* destination, const uint8_t* source);
// destination = the parts joined in order.
void PStrConcat2(uint8_t* destination, const uint8_t* a, const uint8_t* b);
void PStrConcat3(uint8_t* destination, const uint8_t* a, const uint8_t* b, const uint8_t* c);
void PStrConcat4(uint8_t* destination, const uint8_t* a, const uint8_t* b, const uint8_t* c,
                 const uint8_t* d);
void PStrConcat5(uint8_t* destination, const uint8_t* a, const uint8_t* b, const uint8_t* c,
                 const uint8_t* d, const uint8_t* e);
// The source's text before character position of the destination; a
// position beyond n + 1 appends, one below 1 prepends.
void PStrInsert(const uint8_t* source, uint8_t* destination, int16_t position);
void PStrInsertChar(uint8_t c, uint8_t* s, int16_t position);
void PStrInsertWordChar(uint16_t c, uint8_t* s, int16_t position);
// Removes the characters position to position + count - 1 that lie inside
// the text.
void PStrDelete(uint8_t* s, int16_t position, int16_t count);
// Every `from` in the text becomes `to`.
void PStrReplaceChar(uint8_t* s, uint8_t from, uint8_t to);
// Position of the first occurrence; 0 when absent.
int16_t PStrFindChar(uint8_t c, const uint8_t* s);
// Position (from 1) among count bytes of a plain buffer; 0 when absent or
// count <= 0.
int16_t FindCharInBuffer(uint8_t c, const void* buffer, int32_t count);
// The first position i where characters i and i + 1 both are c; 0 when
// none.
int16_t PStrFindDoubled(uint8_t c, const uint8_t* s);
// The comparison form of a name, in place: upper case through the toolbox's
// case table, every run of blanks one blank, no trailing blank (a leading
// blank stays).
void CanonicalizeName(uint8_t* name);
void TrimTrailingBlanks(uint8_t* s);
// Whether a sorts after b when both take a's first character (bytes as
// unsigned values; the longer is greater when the shorter is its start).
bool PStrGreaterIgnoringFirst(const uint8_t* a, const uint8_t* b);

// The string's characters as text, and text written as a string (at most
// 255 characters kept; `destination` holds 256 bytes).
std::string PStrText(const uint8_t* s);
void PStrFromText(std::string_view text, uint8_t* destination);
