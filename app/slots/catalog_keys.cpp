#include "app/slots/catalog_keys.h"

#include "app/slots/catalog_ids.h"
#include "app/support/random_seed.h"
#include "app/support/screen_units.h"
#include "engine/serial_numbers.h"

using namespace catalog;

namespace {

// The lowest lead byte of each count's class, by key length (count + 1):
// entry 2 is 0, each further one the one before / 2 + 128.
constexpr std::array<uint8_t, 10> kLeadTable = [] {
    std::array<uint8_t, 10> t{};
    for (size_t i = 3; i < t.size(); ++i) t[i] = uint8_t(t[i - 1] / 2 + 128);
    return t;
}();
static_assert(kLeadTable[3] == 0x80 && kLeadTable[9] == 0xFE);

}  // namespace

void InitCatalogKeys() {
    InitRandomSeed();
    InitScreenUnits();
}

void NextSerialNumber(slots::Slot slot, uint8_t* value) {
    constexpr KeyPath counter{kCounter};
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
