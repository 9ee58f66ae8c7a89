#include "app/slots/catalog_keys.h"

#include "app/slots/catalog_ids.h"
#include "app/support/random_seed.h"
#include "app/support/screen_units.h"
#include "engine/serial_numbers.h"
#include "toolbox/pascal_string.h"
#include "toolbox/ports.h"

using namespace catalog;

std::array<CatalogKey, kCatalogKeyCount> gCatalogKeys;
uint8_t gHexKeyFF00[4];
uint8_t gHexKeyFF01[4];
std::array<std::array<uint8_t, 5>, 4> gCompositeKeys;
uint8_t gEmptyString[1];
uint8_t gKindEndKey[2];

const std::array<uint8_t, kCatalogKeyCount> kCatalogKeyIds = {
    // settings: counters, names, per-file settings and their sub-keys
    0, 1, 2, 1, 2, 1, 2, 3, 3, 4, 5, 6, 8, 10, 11, 13, 14, 15, 25, 1, 77,
    // field definitions and the records kept per field
    3, 2, 1, 2, 3, 4, 5, 6, 7, 8, 3, 1, 2, 5, 6, 7, 8, 9, 10, 11, 12, 13, 24, 25, 26,
    // layouts, name indexes, record lists, sorts and summaries
    4, 1, 3, 4, 6, 10, 15, 16, 21, 5, 6, 7, 8, 255, 9, 10, 11, 1, 2, 12, 1, 2, 13, 14,
    // record and field bookkeeping
    200, 201, 250, 251, 252, 253, 254,
    // relationships, scripts, access, fonts, named objects, locks and ends
    15, 17, 18, 22, 23, 5, 1, 14, 24, 25, 26, 27, 29, 31, 32, 33, 41, 30, 32, 61, 62, 63, 64, 0,
    240, 252, 253, 254, 255};

namespace {

// The pairs of catalogue ids joined into composite keys.
constexpr uint8_t kCompositePairs[4][2] = {{3, 5}, {4, 5}, {6, 5}, {2, 3}};

// The lowest lead byte of each count's class, by key length (count + 1):
// entry 2 is 0, each further one the one before / 2 + 128.
constexpr std::array<uint8_t, 10> kLeadTable = [] {
    std::array<uint8_t, 10> t{};
    for (size_t i = 3; i < t.size(); ++i) t[i] = uint8_t(t[i - 1] / 2 + 128);
    return t;
}();
static_assert(kLeadTable[3] == 0x80 && kLeadTable[9] == 0xFE);

}  // namespace

void InitCatalogKey(CatalogKey* key, uint8_t id) {
    key->bytes[0] = 2;
    key->bytes[1] = 1;
    key->bytes[2] = id;
}

void InitCatalogKeys() {
    InitRandomSeed();
    for (size_t i = 0; i < kCatalogKeyCount; ++i)
        InitCatalogKey(&gCatalogKeys[i], kCatalogKeyIds[i]);
    StuffHex(gHexKeyFF00, PString<8>("0302FF00").data());
    StuffHex(gHexKeyFF01, PString<8>("0302FF01").data());
    for (size_t i = 0; i < gCompositeKeys.size(); ++i)
        gCompositeKeys[i] = {4, 1, kCompositePairs[i][0], 1, kCompositePairs[i][1]};
    gEmptyString[0] = 0;
    gKindEndKey[0] = 1;
    gKindEndKey[1] = 0;
    InitScreenUnits();
}

void NextSerialNumber(slots::Slot slot, uint8_t* value) {
    CatalogKey counter;
    InitCatalogKey(&counter, kCounter);
    if (!SlotGet(slot, counter.data(), value)) value[0] = 0;
    // A counter of the old form holds the bare number: give it its count byte.
    const uint8_t n = value[0];
    if (n != 0 && value[1] != n - 1 && n < 255) {
        for (int i = n; i >= 1; --i) value[i + 1] = value[i];
        value[1] = n;
        value[0] = uint8_t(n + 1);
    }
    IncrementSerialValue(value);
    SlotPut(slot, counter.data(), value);
}

bool IncrementSerialValue(uint8_t* value) {
    return LocalIncSerNum(value, 1);
}

void TrimSerialKey(uint8_t* key) {
    if (key[0] < 2) return;
    const uint8_t lead = key[2];
    uint8_t count = 1;
    while (count < 8 && lead >= kLeadTable[count + 2]) ++count;
    if (key[0] > count + 1) {
        key[0] = uint8_t(count + 1);
        key[1] = count;
    }
}

bool IsSerialKey(const uint8_t* key) {
    const uint8_t n = key[0];
    if (n < 2 || n > 9 || key[1] != n - 1) return false;
    const uint8_t lead = key[2];
    return lead >= kLeadTable[n] && (n == 9 || lead < kLeadTable[n + 1]);
}
