// Stand-ins for the Recover command's own calls (run state, progress, Lib
// counting), for the repair steps' tests and fuzz target. Included once per
// program.
#pragma once

#include <array>
#include <cstring>

#include "app/records/catalog_keys.h"
#include "app/records/recovery_run.h"

// Progress calls do nothing here, but library uses are really tallied: CountLibraryUse raises one
// of two counters stored per key in run.libraryUses, and ReadLibraryUses returns both.
void RecoverStage(RecoveryRun&, int16_t, int32_t) {}
void RecoverStep(RecoveryRun&, int32_t) {}

bool IsLevelEntry(const uint8_t* value) {
    // Even an empty value needs a second readable byte.
    return value[0] == 0 && value[1] == 2;
}

bool CountLibraryUse(RecoveryRun& run, const uint8_t* value, int source) {
    if (value[0] == 0 || !IsSerialKey(value) || !SlotKeyExists(run.libraryItems, value))
        return false;
    std::array<uint8_t, 8> uses{};
    uint16_t length = 0;
    SlotGetSized(run.libraryUses, value, uses, &length);
    // Source 0 counts in bytes 0-3, any other source in bytes 4-7.
    const size_t at = source == 0 ? 0 : 4;
    uint32_t n = uint32_t(uses[at]) << 24 | uint32_t(uses[at + 1]) << 16 |
                 uint32_t(uses[at + 2]) << 8 | uses[at + 3];
    ++n;
    // Stored high byte first: going from 511 to 512 turns 0, 0, 1, 255 into 0, 0, 2, 0.
    for (size_t i = 0; i < 4; ++i) uses[at + i] = uint8_t(n >> (24 - 8 * i));
    SlotPutSized(run.libraryUses, value, uses);
    return true;
}

LibraryUses ReadLibraryUses(RecoveryRun& run, const uint8_t* name) {
    std::array<uint8_t, 8> uses{};
    uint16_t length = 0;
    SlotGetSized(run.libraryUses, name, uses, &length);
    auto word = [&](size_t at) {
        return int32_t(uint32_t(uses[at]) << 24 | uint32_t(uses[at + 1]) << 16 |
                       uint32_t(uses[at + 2]) << 8 | uses[at + 3]);
    };
    // Source 0's count comes first, matching the offsets CountLibraryUse writes.
    return {word(0), word(4)};
}
