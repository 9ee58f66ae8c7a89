// Fonts as the program's formats and calculations name them.
//
// Thread: the program's main thread only.
#pragma once

#include <cstdint>

// The program's default font: the font named by entry 1 of string list 701,
// else "Helvetica", else the application font (1).
int16_t GetDefaultFontNumber();
// The code set of a font's character set: Shift-JIS 1, Big5 2, Hangul 3,
// GB 2312 4, any other 0.
uint8_t OIUFontToCodeSet(int16_t font);
// The code set of a character set, as OIUFontToCodeSet maps it.
uint8_t OIUWinCharSetToCodeSet(uint8_t charSet);
