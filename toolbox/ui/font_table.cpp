// The font table: 8-byte entries whose index is the font number, the face
// names kept as local atoms. Built from the screen's families, then the
// faces only the current printer has; types tell screen, printer, TrueType
// and font-manager faces apart.
#include "toolbox/font_table.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "graphics/gdi_cache.h"
#include "toolbox/settings.h"
#include "toolbox/system_charset.h"
#include "toolbox/text_measure.h"
#include "ui/font_manager.h"
#include "win/gdi.h"
#include "win/gdi_printing.h"
#include "win/gdi_text.h"
#include "win/local_atoms.h"
#include "win/profile.h"
#include "win/resources.h"

namespace {

constexpr size_t kFaceNameMax = 31;      // characters a face name keeps
constexpr size_t kWantedNameMax = 32;    // characters of a name GetFNum compares
constexpr int16_t kFirstEnumerated = 2;  // entries 0 and 1 are fixed

constexpr UINT kFontsSectionId = 2070;     // "4.0 Fonts"
constexpr UINT kTrueTypeSectionId = 2071;  // "4.0 TrueType"
constexpr UINT kDefaultSizeKeyId = 2079;   // "Default Size"

// The Japanese system face in Shift-JIS.
constexpr char kJapaneseSystemFace[] = "\x82\x6C\x82\x72\x20\x96\xBE\x92\xA9";

// How an enumeration was started: which device, and whether the font
// manager reported itself loaded (the font types follow from it).
enum EnumContext : LPARAM {
    kScreen = 0,
    kScreenWithManager = 1,
    kPrinter = 2,
    kPrinterWithManager = 3,
};

struct FontEntry {
    ATOM name;
    int16_t type;           // FontType
    int16_t boldThreshold;  // TrueType: the size below which bold is not simulated
    uint8_t pitchAndFamily;
    uint8_t charSet;
};
static_assert(sizeof(FontEntry) == 8);

std::vector<FontEntry> gFonts;

std::string NameOf(const FontEntry& e) {
    char buf[kFaceNameMax + 2];
    UINT n = GetAtomNameA(e.name, buf, sizeof buf);
    return std::string(buf, n);
}

const FontEntry* EntryOf(int16_t font) {
    if (font < 0 || size_t(font) >= gFonts.size()) return nullptr;
    return &gFonts[size_t(font)];
}

std::string ResourceText(UINT id) {
    char buf[256];
    int n = LoadStringA(GetQXToolsResourceInstance(), id, buf, sizeof buf);
    return n > 0 ? std::string(buf, size_t(n)) : std::string();
}

// The font number of a face from entry 2 on; 0 when none has the name.
int16_t Find(const std::string& name) {
    for (size_t i = kFirstEnumerated; i < gFonts.size(); ++i)
        if (NameOf(gFonts[i]) == name) return int16_t(i);
    return 0;
}

void Append(const char* name, int16_t type, int16_t boldThreshold, uint8_t pitchAndFamily,
            uint8_t charSet) {
    gFonts.push_back({AddAtomA(name), type, boldThreshold, pitchAndFamily, charSet});
}

// The bold threshold of a TrueType face: its own key in "4.0 TrueType",
// else "Default Size", else 0.
int16_t BoldThreshold(const std::string& face) {
    const std::string section = ResourceText(kTrueTypeSectionId);
    if (section.empty()) return 0;
    char value[32];
    ML_GetOrleskProfileString(section.c_str(), face.c_str(), "-1", value, sizeof value);
    if (std::strcmp(value, "-1") == 0) {
        const std::string key = ResourceText(kDefaultSizeKeyId);
        ML_GetOrleskProfileString(section.c_str(), key.c_str(), "0", value, sizeof value);
    }
    return int16_t(std::strtol(value, nullptr, 10));
}

int16_t TypeOf(const std::string& face, DWORD fontType, LPARAM context) {
    if (fontType & TRUETYPE_FONTTYPE) return kTrueTypeFont;
    switch (context) {
        case kPrinterWithManager:
            return ATMFontAvailable(face.c_str()) ? kManagerFont : kPrinterFont;
        case kPrinter:
            return kPrinterFont;
        case kScreenWithManager:
            return ATMFontAvailable(face.c_str()) ? kManagerFont : kScreenFont;
        default:
            return kScreenFont;
    }
}

int CALLBACK AddFamily(const LOGFONTA* font, const TEXTMETRICA*, DWORD fontType, LPARAM context) {
    const std::string name(font->lfFaceName, strnlen(font->lfFaceName, kFaceNameMax));
    if (name.empty() || Find(name) != 0) return 1;
    const int16_t type = TypeOf(name, fontType, context);
    const int16_t threshold = type == kTrueTypeFont ? BoldThreshold(name) : 0;
    Append(name.c_str(), type, threshold, font->lfPitchAndFamily, font->lfCharSet);
    return 1;  // every family
}

void FreeTable() {
    for (const FontEntry& e : gFonts) DeleteAtom(e.name);
    gFonts.clear();
    graphics::PurgeCache(graphics::CacheKind::Fonts);
}

void AddScreenFaces(bool managerLoaded) {
    HDC screen = GetDC(nullptr);
    if (!screen) return;
    EnumFontFamiliesA(screen, nullptr, AddFamily, managerLoaded ? kScreenWithManager : kScreen);
    ReleaseDC(nullptr, screen);
}

void AddPrinterFaces(bool managerLoaded) {
    HDC info = fonts::OpenPrinterContext();
    if (!info) return;
    EnumFontFamiliesA(info, nullptr, AddFamily, managerLoaded ? kPrinterWithManager : kPrinter);
    DeleteDC(info);
}

}  // namespace

QXTOOLS_API void InitFonts(void) {
    fonts::BindFontManager();
    if (!gFonts.empty()) FreeTable();
    const uint8_t systemCharSet = uint8_t(GetDefaultSystemCharSet());
    Append("System", kScreenFont, 0, 0, systemCharSet);
    Append(systemCharSet == SHIFTJIS_CHARSET ? kJapaneseSystemFace : "MS Sans Serif", kScreenFont,
           0, 0, systemCharSet);
    const bool managerLoaded = ATMProperlyLoaded() != 0;
    AddScreenFaces(managerLoaded);
    AddPrinterFaces(managerLoaded);
    InitMetricCache();
}

QXTOOLS_API void GetFontName(int16_t font, uint8_t* name) {
    name[0] = 0;
    const FontEntry* e = EntryOf(font);
    if (!e) return;
    const std::string s = NameOf(*e);
    name[0] = uint8_t(s.size());
    std::memcpy(name + 1, s.data(), s.size());
}

QXTOOLS_API void GetFNum(const uint8_t* name, int16_t* font) {
    const std::string wanted(reinterpret_cast<const char*>(name + 1),
                             std::min<size_t>(name[0], kWantedNameMax));
    *font = Find(wanted);
}

QXTOOLS_API void GetFontType(int16_t font, int16_t* type) {
    const FontEntry* e = EntryOf(font);
    *type = e ? e->type : 0;
}

QXTOOLS_API uint8_t GetCharSet(int16_t font) {
    const FontEntry* e = EntryOf(font);
    return e ? e->charSet : 255;
}

QXTOOLS_API int16_t GetMinBoldSize(int16_t font) {
    const FontEntry* e = EntryOf(font);
    return e ? e->boldThreshold : 0;
}

QXTOOLS_API void GetWinFontInfo(int16_t font, uint8_t* pitchAndFamily, uint8_t* charSet) {
    const FontEntry* e = EntryOf(font);
    *pitchAndFamily = e ? e->pitchAndFamily : 0;
    *charSet = e ? e->charSet : 0;
}

QXTOOLS_API Boolean GetFontProfileString(const char* key, const char* defaultText, char* buffer,
                                         int32_t size) {
    const std::string section = ResourceText(kFontsSectionId);
    if (!section.empty() &&
        ML_GetOrleskProfileString(section.c_str(), key, defaultText, buffer, size) > 0)
        return true;
    if (buffer && size > 0) buffer[0] = 0;
    return false;
}

QXTOOLS_API int32_t WriteFontProfileString(const char* key, const char* value) {
    const std::string section = ResourceText(kFontsSectionId);
    if (section.empty()) return 0;
    return ML_WriteOrleskProfileString(section.c_str(), key, value);
}
