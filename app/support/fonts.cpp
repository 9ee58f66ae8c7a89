// The default font and the code sets of fonts.
#include "app/support/fonts.h"

#include <array>
#include <utility>

#include "app/support/shell_strings.h"
#include "toolbox/font_table.h"

namespace {

constexpr int16_t kDefaultFontList = 701;
constexpr int16_t kApplicationFont = 1;
constexpr uint8_t kHelvetica[] = {9, 'H', 'e', 'l', 'v', 'e', 't', 'i', 'c', 'a'};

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
