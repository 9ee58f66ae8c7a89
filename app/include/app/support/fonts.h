// Fonts as the program's formats and calculations name them.
//
// Thread: the program's main thread only.
#pragma once

#include <array>
#include <cstdint>

// The program's default font: the font named by entry 1 of string list 701,
// else "Helvetica", else the application font (1).
int16_t GetDefaultFontNumber();
// The code set of a font's character set: Shift-JIS 1, Big5 2, Hangul 3,
// GB 2312 4, any other 0.
uint8_t OIUFontToCodeSet(int16_t font);
// The code set of a character set, as OIUFontToCodeSet maps it.
uint8_t OIUWinCharSetToCodeSet(uint8_t charSet);

// The start-up defaults of texts and fonts that formats, layouts and
// scripts read: the quotation characters, the default false and true texts
// of Boolean number formats and the letters that read so (string list 9,
// each at most 7 characters), and the two default fonts (string list 701:
// the first, the program's default, entries 1 and 2; the second, lists and
// the interface, entries 3 and 4).
struct DefaultFont {
    int16_t font = 0;
    int16_t size = 0;
};
struct DefaultTexts {
    uint8_t openQuote = '"';
    uint8_t closeQuote = '"';
    std::array<uint8_t, 8> falseText{}, trueText{}, falseLetters{}, trueLetters{};
    DefaultFont first, second;
};
// Start-up: fills the defaults. The first font falls back to "Helvetica",
// then to the second font's (its size stays); the second font's number 0
// becomes 1.
void InitDefaultTextsAndFonts();
const DefaultTexts& StartupDefaults();
