// The offered index languages.
#include "app/support/languages.h"

#include "app/support/shell_strings.h"

namespace {

constexpr int16_t kLanguageList = 10046;

// Entry 1 of the list: table[1] the default language, table[n + 2] the
// byte of language n (length-prefixed, so table[0] is the byte count).
struct LanguageTable {
    uint8_t table[256];
    LanguageTable() { GetIndexedString(table, kLanguageList, 1); }
    uint8_t Default() const { return table[0] >= 1 ? table[1] : 0; }
    // The language's byte, 0 when it lies beyond the table.
    uint8_t ByteOf(int language) const {
        return table[0] >= language + 2 ? table[language + 2] : 0;
    }
    int Languages() const { return table[0] >= 1 ? table[0] - 1 : 0; }
};

}  // namespace

uint8_t CodeSetForLanguage(uint8_t language) {
    const LanguageTable t;
    return t.ByteOf(language) != 0 ? language : t.Default();
}

bool IsLanguageOffered(uint8_t language) {
    return LanguageTable().ByteOf(language) != 0;
}

uint8_t NormalizeLanguage(uint8_t language) {
    return LanguageForMenuItem(LanguageMenuItem(language));
}

int16_t LanguageMenuItem(uint8_t language) {
    const LanguageTable t;
    uint8_t b = t.ByteOf(language);
    if (b == 0) b = t.ByteOf(t.Default());
    return int16_t(b == 0 ? 0 : b - 1);
}

uint8_t LanguageForMenuItem(int16_t item) {
    const LanguageTable t;
    for (int n = 0; n < t.Languages(); ++n)
        if (t.ByteOf(n) == item + 1) return uint8_t(n);
    return t.Default();
}

uint8_t DefaultIndexLanguage() {
    return LanguageTable().Default();
}
