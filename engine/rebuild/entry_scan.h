// Stepping over the entries of a block buffer in the whole-file rewrites
// (conversion of old files, rebuild of damaged ones, index building), which
// read blocks straight from files that may be damaged (internal to the
// engine).
#pragma once

#include <cstdint>

#include "base/engine_internal.h"
#include "base/result.h"

namespace engine {

// Results shared by the whole-file rewrites.
enum : int16_t {
    kDamagedBlock = 2000,       // a block whose entries or header do not hold together
    kTooManyEmptyKeys = 10800,  // five or more entries with an empty key and a value
    kReservedKeyMet = -50,      // a key that begins FF FF (the record calls' bad argument)
};

// What ScanEntry read about one entry.
struct EntryInfo {
    uint8_t keyLength;    // n of the kind byte for the 00, 10 and 11 forms; 0 for the 01 form
    uint8_t lengthWidth;  // bytes of the value length: 0 none, 1, or 2 after the 0xFF prefix
    uint8_t emptyKeys;    // entries of the 00 form with an empty key met; the caller resets it
    uint8_t kind;         // the kind byte with its low six bits cleared
    int16_t position;     // 0-based: in, the entry (its 0xFF prefix); out, the entry after it
    int16_t valueLength;
    uint8_t longForm;  // the entry began with the 0xFF prefix
};

// Decodes the entry at info->position in the entry area, of which the first
// `used` bytes (at most 1010) are in use. Ok; kTooManyEmptyKeys when the
// empty-key count reaches 5 (the position is left as it was); kDamagedBlock
// when the entry does not lie whole within the used bytes (nothing outside
// them is read; the position is left as it was).
ENGINE_INTERNAL Result ScanEntry(EntryInfo* info, const uint8_t* area, uint16_t used);

}  // namespace engine
