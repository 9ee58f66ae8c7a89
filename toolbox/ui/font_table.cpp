// The font table over the screen's font families.
#include "toolbox/font_table.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "win/gdi.h"
#include "win/gdi_text.h"

namespace {

constexpr size_t kFaceNameMax = 32;

struct FontEntry {
    std::string name;
    uint8_t pitchAndFamily = 0;
    uint8_t charSet = 0;
};

std::vector<FontEntry> g_fonts;

int CALLBACK AddFamily(const LOGFONTA* font, const TEXTMETRICA*, DWORD, LPARAM) {
    const std::string name(font->lfFaceName, strnlen(font->lfFaceName, LF_FACESIZE));
    const auto same = [&](const FontEntry& e) { return e.name == name; };
    if (std::find_if(g_fonts.begin() + 2, g_fonts.end(), same) == g_fonts.end())
        g_fonts.push_back({name.substr(0, kFaceNameMax), font->lfPitchAndFamily, font->lfCharSet});
    return 1;  // every family
}

}  // namespace

QXTOOLS_API void InitFonts(void) {
    g_fonts.clear();
    g_fonts.push_back({"System", 0, DEFAULT_CHARSET});
    g_fonts.push_back({"MS Sans Serif", 0, DEFAULT_CHARSET});
    HDC screen = GetDC(nullptr);
    if (!screen) return;
    EnumFontFamiliesA(screen, nullptr, AddFamily, 0);
    ReleaseDC(nullptr, screen);
}

QXTOOLS_API void GetFontName(int16_t font, uint8_t* name) {
    name[0] = 0;
    if (font < 0 || size_t(font) >= g_fonts.size()) return;
    const std::string& s = g_fonts[size_t(font)].name;
    name[0] = uint8_t(s.size());
    std::memcpy(name + 1, s.data(), s.size());
}

QXTOOLS_API void GetFNum(const uint8_t* name, int16_t* font) {
    const std::string wanted(reinterpret_cast<const char*>(name + 1),
                             std::min<size_t>(name[0], kFaceNameMax));
    *font = 0;
    for (size_t i = 2; i < g_fonts.size(); ++i)
        if (g_fonts[i].name == wanted) {
            *font = int16_t(i);
            return;
        }
}

QXTOOLS_API uint8_t GetCharSet(int16_t font) {
    if (font < 0 || size_t(font) >= g_fonts.size()) return 255;
    return g_fonts[size_t(font)].charSet;
}
