// The default font and the code sets of fonts.
#include "app/support/fonts.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>

#include "app/support/shell_strings.h"
#include "toolbox/font_table.h"

namespace {

// Picks fonts, sizes and short texts from indexed string lists, and maps a font's character set to
// a code set. InitDefaultTextsAndFonts fills one shared record that StartupDefaults hands out by
// reference, so it has to run before the record is of use. GetDefaultFontNumber reads the list
// afresh and leaves that record alone.
constexpr int16_t kDefaultFontList = 701;
constexpr int16_t kApplicationFont = 1;
constexpr uint8_t kHelvetica[] = {9, 'H', 'e', 'l', 'v', 'e', 't', 'i', 'c', 'a'};
constexpr int16_t kBooleanList = 9;
constexpr size_t kDefaultTextChars = 7;

DefaultTexts g_defaults;

// A slot is a length byte and up to seven characters, so a longer entry is cut: one of 10
// characters is stored with length 7.
void PutListText(int16_t index, std::array<uint8_t, 8>* slot) {
    uint8_t text[256];
    GetIndexedString(text, kBooleanList, index);
    (*slot)[0] = uint8_t(std::min<size_t>(text[0], kDefaultTextChars));
    std::memcpy(slot->data() + 1, text + 1, (*slot)[0]);
}

int16_t FontOfEntry(int16_t index) {
    uint8_t name[256];
    GetIndexedString(name, kDefaultFontList, index);
    int16_t font = 0;
    if (name[0]) GetFNum(name, &font);
    return font;
}

int16_t SizeOfEntry(int16_t index) {
    uint8_t text[256];
    GetIndexedString(text, kDefaultFontList, index);
    // The list text is length-prefixed and atoi needs a terminated one, hence the copy. An empty
    // or non-numeric entry gives 0.
    const std::string digits(reinterpret_cast<const char*>(text + 1), text[0]);
    return int16_t(std::atoi(digits.c_str()));
}

// Character set -> code set.
constexpr std::array<std::pair<uint8_t, uint8_t>, 4> kCodeSets = {{
    {128, 1},  // Shift-JIS
    {136, 2},  // Big5
    {129, 3},  // Hangul
    {134, 4},  // GB 2312
}};

}  // namespace

int16_t GetDefaultFontNumber() {
    uint8_t name[256];
    GetIndexedString(name, kDefaultFontList, 1);
    int16_t font = 0;
    if (name[0]) GetFNum(name, &font);
    if (font == 0) GetFNum(kHelvetica, &font);
    return font == 0 ? kApplicationFont : font;
}

uint8_t OIUWinCharSetToCodeSet(uint8_t charSet) {
    for (const auto& [set, code] : kCodeSets)
        if (set == charSet) return code;
    return 0;
}

uint8_t OIUFontToCodeSet(int16_t font) {
    return OIUWinCharSetToCodeSet(GetCharSet(font));
}

void InitDefaultTextsAndFonts() {
    DefaultTexts& d = g_defaults;
    d = DefaultTexts{};
    PutListText(1, &d.falseText);
    PutListText(2, &d.trueText);
    PutListText(3, &d.falseLetters);
    PutListText(4, &d.trueLetters);
    // The second font is settled before the first, which falls back on it when neither its own
    // name nor Helvetica gives a number. The sizes have no such fallback and can stay 0.
    d.second.font = FontOfEntry(3);
    if (d.second.font == 0) d.second.font = kApplicationFont;
    d.second.size = SizeOfEntry(4);
    d.first.size = SizeOfEntry(2);
    d.first.font = FontOfEntry(1);
    if (d.first.font == 0) GetFNum(kHelvetica, &d.first.font);
    if (d.first.font == 0) d.first.font = d.second.font;
}

const DefaultTexts& StartupDefaults() {
    return g_defaults;
}
