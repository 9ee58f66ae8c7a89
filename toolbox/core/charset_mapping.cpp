// MapText and the choice of the mapping setting: "Character Mapping" of the
// preferences when it is set, else the setting of the user's locale. The
// setting is settled by the first mapping and then fixed for the run.
#include <cstdlib>
#include <cstring>

#include "core/charset_tables.h"
#include "toolbox/intl_text.h"
#include "toolbox/settings.h"
#include "win/nls.h"
#include "win/oem.h"
#include "win/resources.h"

unsigned char gCurrentMacToWin[256];
unsigned char gCurrentWinToMac[256];

namespace {

constexpr UINT kPreferencesSectionId = 2075;  // "4.0 Preferences"
constexpr const char* kMappingKey = "Character Mapping";

int16_t gSetting = -1;  // -1 until the first mapping
bool gOemBuilt = false;
unsigned char gMacToOem[256];
unsigned char gOemToMac[256];

// The column of the locale table for a locale id; false when it has no row.
bool LocaleColumn(LCID lcid, int32_t tb::LocaleRow::*column, int32_t* out) {
    for (const tb::LocaleRow& row : tb::kLocaleTable) {
        if (row.lcid == 0) break;
        if (row.lcid == lcid) {
            *out = row.*column;
            return true;
        }
    }
    return false;
}

// The user's locale, then its primary language with the default sublanguage,
// then the system's locale; 0 when none has a row.
int32_t LocaleLookup(int32_t tb::LocaleRow::*column) {
    const LCID user = GetUserDefaultLCID();
    int32_t value = 0;
    if (LocaleColumn(user, column, &value)) return value;
    if (LocaleColumn((user & 0xFF) | 0x400, column, &value)) return value;
    if (LocaleColumn(GetSystemDefaultLCID(), column, &value)) return value;
    return 0;
}

// The text of "Character Mapping"; empty when the section name or the value
// is missing.
bool ReadMappingSetting(int32_t* setting) {
    char section[256];
    if (LoadStringA(GetQXToolsResourceInstance(), kPreferencesSectionId, section, sizeof section) <=
        0)
        return false;
    char text[256];
    if (ML_GetOrleskProfileString(section, kMappingKey, nullptr, text, sizeof text) <= 0)
        return false;
    *setting = static_cast<int32_t>(std::strtol(text, nullptr, 10));
    return true;
}

int16_t ValidSetting(int32_t setting) {
    return (setting >= 0 && setting < tb::kMappingSettings) ? static_cast<int16_t>(setting) : 0;
}

void SettleSetting() {
    if (gSetting >= 0) return;
    int32_t setting = 0;
    if (!ReadMappingSetting(&setting)) setting = LocaleLookup(&tb::LocaleRow::mappingSetting);
    gSetting = ValidSetting(setting);
    std::memcpy(gCurrentMacToWin, tb::kMacToWin[gSetting], 256);
    std::memcpy(gCurrentWinToMac, tb::kWinToMac[gSetting], 256);
}

const unsigned char* TableFor(int16_t direction) {
    switch (direction) {
        case kMapMacToWin:
            SettleSetting();
            return gCurrentMacToWin;
        case kMapWinToMac:
            SettleSetting();
            return gCurrentWinToMac;
        case kMapMacToIso:
            return tb::kMacToIso;
        case kMapIsoToMac:
            return tb::kIsoToMac;
        case kMapMacToOem:
            InitCharset();
            return gMacToOem;
        case kMapOemToMac:
            InitCharset();
            return gOemToMac;
        default:
            return nullptr;
    }
}

}  // namespace

QXTOOLS_API void MapText(unsigned char* text, int32_t length, int16_t direction, int16_t skip) {
    if (length < 1 || skip != 0 || !text) return;
    const unsigned char* table = TableFor(direction);
    if (!table) return;
    for (int32_t i = 0; i < length; ++i) text[i] = table[text[i]];
}

// OEM -> Macintosh: each OEM code through the Windows OEM-to-ANSI conversion
// and the current Windows-to-Macintosh table. Macintosh -> OEM: setting 0's
// Macintosh-to-Windows table with straight quotes (the ISO table), then the
// ANSI-to-OEM conversion. Built once.
QXTOOLS_API void InitCharset(void) {
    if (gOemBuilt) return;
    unsigned char t[256];
    for (int i = 0; i < 256; ++i) t[i] = static_cast<unsigned char>(i);
    OemToCharBuffA(reinterpret_cast<LPCSTR>(t), reinterpret_cast<LPSTR>(t), 256);
    MapText(t, 256, kMapWinToMac, 0);
    std::memcpy(gOemToMac, t, 256);
    std::memcpy(t, tb::kMacToIso, 256);
    CharToOemBuffA(reinterpret_cast<LPCSTR>(t), reinterpret_cast<LPSTR>(gMacToOem), 256);
    gOemBuilt = true;
}

QXTOOLS_API int16_t GetMacCountryCodeFromWin(void) {
    return static_cast<int16_t>(LocaleLookup(&tb::LocaleRow::macCountry));
}

const unsigned char* OIUMappingTable(int16_t direction, int16_t setting) {
    switch (direction) {
        case kMapMacToWin:
            return tb::kMacToWin[ValidSetting(setting)];
        case kMapWinToMac:
            return tb::kWinToMac[ValidSetting(setting)];
        default:
            return TableFor(direction);
    }
}

void OIUForgetMappingSetting(void) {
    gSetting = -1;
    gOemBuilt = false;
}
