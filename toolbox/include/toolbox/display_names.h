// The display form of a file path for menus and titles: relative to a base
// folder, shortened to a width, with its ampersands doubled.
//
// Thread: the program's main thread only.
#pragma once

#include "toolbox/types.h"

// path (zero-ended, in place; its buffer must hold 256 bytes) becomes its
// display form: the file's title alone when its folder is baseDir (baseLength
// characters, case ignored); otherwise the path with the title as its last
// part, shortened to maxLength characters by replacing the leading folders
// after the root with "\..." (the title alone when even that does not fit;
// when the title alone is longer than maxLength, the title with keepName set
// and the path unshortened otherwise). Then every '&' is doubled. Returns path.
QXTOOLS_API char* GetDisplayName(char* path, int16_t maxLength, const char* baseDir,
                                 int16_t baseLength, Boolean keepName);
// Doubles every '&' of text (in place; its buffer must hold 256 bytes).
// Copying stops as soon as the result holds 254 characters or more, so it
// holds at most 255. Returns text.
QXTOOLS_API char* DoubleUpAmpersands(char* text);
