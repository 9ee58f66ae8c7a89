// The font table: font numbers throughout the program are indexes into one
// table of face names built from the screen's fonts. Entries 0 ("System")
// and 1 ("MS Sans Serif") are fixed; the screen's faces follow in the order
// the device lists them.
//
// Thread: the program's main thread only.
#pragma once

#include <cstdint>

#include "toolbox/types.h"

// Builds (or rebuilds) the table.
QXTOOLS_API void InitFonts(void);
// The font's face name, length-prefixed (32 bytes of room); empty for a
// negative number or one beyond the table.
QXTOOLS_API void GetFontName(int16_t font, uint8_t* name);
// The first entry from 2 on whose name equals the length-prefixed name
// (case-sensitive; names cut to 32 characters); 0, the system font, when
// none does.
QXTOOLS_API void GetFNum(const uint8_t* name, int16_t* font);
// The character set the device reports for the face; 255 for a bad number.
QXTOOLS_API uint8_t GetCharSet(int16_t font);
