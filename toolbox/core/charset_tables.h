// Tables of the character-set mapping (internal to the toolbox library).
#pragma once

#include <cstdint>

#include "toolbox/types.h"

namespace tb {

// Mapping settings: 0 cp1252/Mac Roman, 1 cp1250/Mac Central European,
// 2 cp1251/Mac Cyrillic, 3 cp1253/Mac Greek, 4 cp1254/Mac Turkish,
// 5 cp1250/Mac Romanian, 6 cp1250/Mac Croatian, 7 cp1252/Mac Icelandic.
constexpr int kMappingSettings = 8;

// Each pair is a pair of inverse permutations of 0..255.
extern const unsigned char kMacToWin[kMappingSettings][256];
extern const unsigned char kWinToMac[kMappingSettings][256];
// Setting 0 with the curly quotes made straight (not a permutation), and
// setting 0's way back.
extern const unsigned char kMacToIso[256];
extern const unsigned char kIsoToMac[256];

// Locale table: Windows locale id, Macintosh country code (-1: none), mapping
// setting. Room for kLocaleCapacity rows; the first row whose lcid is 0 ends it.
struct LocaleRow {
    uint32_t lcid;
    int32_t macCountry;
    int32_t mappingSetting;
};
constexpr int kLocaleCapacity = 200;
extern const LocaleRow kLocaleTable[kLocaleCapacity];

}  // namespace tb

// For tests and benchmarks: the table MapText uses for a direction (0-5) and
// a mapping setting (directions 0 and 1; ignored otherwise), or nullptr for a
// direction outside 0-5. Directions 4 and 5 build the OEM tables first.
extern "C" __attribute__((visibility("default"))) const unsigned char* OIUMappingTable(
    int16_t direction, int16_t setting);
// For tests: forgets the settled mapping setting; the next MapText settles it
// again from the settings and the locale.
extern "C" __attribute__((visibility("default"))) void OIUForgetMappingSetting(void);
