// PostScript font download: the font requests of DSC comments found in a
// text, and a face's font program sent to the printer through the caller's
// write procedure. The font program's file is named by the outside
// PostScript font manager's settings file "atm.ini" (the system's private
// settings lookup, normally the Windows folder), section [Fonts]: key the
// face, value a comma-separated list of paths whose last is the binary
// Type 1 program (segments of a marker byte, a type byte, 1 text, 2
// binary, 3 end, and a 32-bit little-endian length).
//
// Thread: the program's main thread only.
#pragma once

#include <cstdint>

#include "toolbox/types.h"

// Writes a length-prefixed text of at most 250 characters to the printer;
// the second argument is 0.
typedef void (*FontDownloadWriteProc)(ConstStr255Param text, int32_t flag);

// Sends the face's font program: text segments as pieces of at most 249
// characters with zero bytes left out, binary segments as upper-case
// hexadecimal in pieces of at most 250 digits, without line breaks. The
// whole program is read and checked first: false, with nothing sent, when
// the face has no entry, the file cannot be opened or read whole, a
// segment runs past the file's end, or memory is short.
QXTOOLS_API Boolean DownloadFont(ConstStr255Param faceName, FontDownloadWriteProc write);

// Scans the length-prefixed text from its beginning for the first line
// "%%IncludeFont: name" or "%%IncludeResource: font name" (the word font in
// any case; blanks and tabs between the words): 1 with the name
// (length-prefixed) and *position the offset from the text's first
// character of the start of the next line; 0 when there is none.
QXTOOLS_API int16_t ML_GetNextDSC(ConstStr255Param text, int32_t* position, StringPtr name);
