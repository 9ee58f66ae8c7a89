// The index languages the program offers (string list 10046: entry 1 a
// byte table, its first byte the default language, byte language + 2 the
// language's item in the language menu plus 1, 0 when not offered).
//
// Thread: the program's main thread only.
#pragma once

#include <cstdint>

// The language when the list offers it, else the list's default language.
uint8_t CodeSetForLanguage(uint8_t language);
inline uint8_t ValidIndexLanguage(uint8_t language) {
    return CodeSetForLanguage(language);
}
// Whether the list has a menu item for the language.
bool IsLanguageOffered(uint8_t language);
// The lowest language of the language's menu item: languages that share
// an item become one number.
uint8_t NormalizeLanguage(uint8_t language);
// The language menu's item for the language; the default language's item
// when it is not offered.
int16_t LanguageMenuItem(uint8_t language);
// The lowest language shown by the item; the default language when none.
uint8_t LanguageForMenuItem(int16_t item);

// The program's default index language: the list's first byte.
uint8_t DefaultIndexLanguage();
