// The resource variant of the system's region, and the busy beep.
#include "app/calc/locale_resources.h"

#include "app/support/app_busy.h"
#include "toolbox/intl_text.h"
#include "toolbox/os_utilities.h"
#include "toolbox/settings.h"
#include "win/resources.h"

namespace {

// Finds the resource id for a region by looking up an offset in the "CTRY" resource, and beeps
// when the application is busy. Without the resource or a matching entry the base id stands.
constexpr size_t kEntryBytes = 4;

int16_t Word(const uint8_t* p) {
    // Low byte first, and signed, so an offset may be negative.
    return int16_t(uint16_t(p[0] | p[1] << 8));
}

}  // namespace

int16_t CountryResourceId(int16_t baseId) {
    return CountryResourceIdFor(GetMacCountryCodeFromWin(), baseId);
}

int16_t CountryResourceIdFor(int16_t region, int16_t baseId) {
    HINSTANCE resources = GetQXToolsResourceInstance();
    HRSRC found = FindResourceA(resources, MAKEINTRESOURCEA(1), "CTRY");
    if (!found) return baseId;
    const size_t size = SizeofResource(resources, found);
    const auto* table = static_cast<const uint8_t*>(LockResource(LoadResource(resources, found)));
    if (!table) return baseId;
    // Searches from the end, so the last of several entries for a region wins; bytes short of a
    // full entry are ignored. An offset of 2 turns base id 100 into 102.
    for (size_t n = size / kEntryBytes; n-- > 0;) {
        const uint8_t* entry = table + n * kEntryBytes;
        if (Word(entry) == region) return int16_t(baseId + Word(entry + 2));
    }
    return baseId;
}

bool BeepIfBusy() {
    if (!IsAppBusy()) return false;
    SysBeep(1);
    return true;
}
