// Return-separated lists held in handles (value lists, menu and name
// lists): lines end with a return (13), the last one may lack it. Positions
// are byte offsets from 0; kListEnd means the last line has been passed. A
// nil or empty handle holds no lines. The handle is locked while it is read
// and its state restored afterwards.
//
// Thread: the program's main thread only.
#pragma once

#include <cstdint>

#include "toolbox/types.h"

constexpr int32_t kListStart = 0, kListEnd = 0x7FFFFFFF;

// One line per return, plus one for a last line without a return.
int32_t CountLines(Handle list);

// line: 256 bytes, length-prefixed, cut to 254 characters.
//
// n >= 1 reads forward: the line at *position is line 1, the n-th line is
// copied and *position becomes the offset just after its return (or the
// size + 1 after a last line without one). False with fewer than n lines;
// from at or past the end (nothing left to read) *position becomes
// kListEnd. False from kListEnd.
//
// n <= 0 reads backward: 0 gives the line that ends just before *position
// (from at or past the end: the last line), -1 the one before it; from
// kListEnd, -1 gives the last line. *position becomes the offset just after
// the line copied. False (position unchanged) when there is no such line.
bool GetListLine(Handle list, int32_t n, int32_t* position, uint8_t* line);

// The offset of the first line equal to text (ignoring case), -1 when none;
// *lineNumber becomes its number from 1 (none: the number of lines + 1).
// With remove the line and its return are cut out and the handle shrinks.
// The whole handle is searched, whatever its size.
int32_t FindListLine(const uint8_t* text, Handle list, int32_t* lineNumber, bool remove);

// A text given either as a length-prefixed string or as a handle with a
// length; what is searched is its text up to its first return (at most 255
// characters).
struct TextReference {
    const uint8_t* string = nullptr;  // used when set
    Handle handle = nullptr;
    int32_t length = 0;
};
int32_t FindListLineOfText(const TextReference& text, Handle list, int32_t* lineNumber,
                           bool remove);
