// The offered index languages.
#include "app/calc/languages.h"

#include "app/shell/shell_strings.h"

namespace {

// Reads the list's first entry as a table: its first byte is the default language, and the byte
// for a given language, when zero or beyond the entry, makes the default replace it.
constexpr int16_t kLanguageList = 10046;

}  // namespace

uint8_t CodeSetForLanguage(uint8_t language) {
    uint8_t table[256];
    GetIndexedString(table, kLanguageList, 1);
    const uint8_t fallback = table[0] >= 1 ? table[1] : 0;
    const int at = language + 2;  // 1-based within the entry's bytes
    if (table[0] < at) return fallback;
    return table[at] != 0 ? language : fallback;
}

uint8_t DefaultIndexLanguage() {
    uint8_t table[256];
    GetIndexedString(table, kLanguageList, 1);
    return table[0] >= 1 ? table[1] : 0;
}
