// Code sets of Windows character sets, index languages and fonts, and the
// Windows locale of each code set. Only the four East Asian double-byte
// scripts have a code set; everything else is a single-byte script (0).
#include <cstddef>

#include "toolbox/intl_text.h"

namespace {

template <typename Key, typename Value>
struct Row {
    Key key;
    Value value;
};

// Windows character set -> code set.
constexpr Row<int32_t, int16_t> kCharSetCodeSets[] = {
    {128, kCodeSetJapanese},     // SHIFTJIS_CHARSET
    {136, kCodeSetTradChinese},  // CHINESEBIG5_CHARSET
    {129, kCodeSetKorean},       // HANGUL_CHARSET
    {134, kCodeSetSimpChinese},  // GB2312_CHARSET
};

// Index language -> code set.
constexpr Row<int16_t, int16_t> kIndexLangCodeSets[] = {
    {14, kCodeSetJapanese},
    {53, kCodeSetTradChinese},
    {51, kCodeSetKorean},
    {52, kCodeSetSimpChinese},
};

// Code set -> Windows locale (any other code set: 0x409).
constexpr Row<int16_t, LCID> kCodeSetLocales[] = {
    {kCodeSetJapanese, 0x411},
    {kCodeSetTradChinese, 0x404},
    {kCodeSetKorean, 0x412},
    {kCodeSetSimpChinese, 0x804},
};

template <typename Key, typename Value, size_t N>
Value Lookup(const Row<Key, Value> (&rows)[N], Key key, Value otherwise) {
    for (const auto& row : rows) {
        if (row.key == key) return row.value;
    }
    return otherwise;
}

}  // namespace

QXTOOLS_API int16_t OIUWinCharSetToCodeSet(int32_t winCharSet) {
    return Lookup(kCharSetCodeSets, winCharSet, int16_t{kCodeSetNone});
}

QXTOOLS_API int16_t OIUIndexLang2CodeSet(int16_t indexLanguage) {
    return Lookup(kIndexLangCodeSets, indexLanguage, int16_t{kCodeSetNone});
}

QXTOOLS_API LCID OIUCodeSetToLocale(int16_t codeSet) {
    return Lookup(kCodeSetLocales, codeSet, LCID{0x409});
}
