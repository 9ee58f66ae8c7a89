// Keys and entries as the repair steps of Recover walk them: one-segment
// keys {n + 1, n, bytes} as the Next calls give them, and one entry read
// whatever its value's size.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "app/slots/key_paths.h"
#include "app/slots/slots.h"
#include "engine/field_defs.h"

namespace recover {

// Byte order of two one-segment keys, a shorter key sorting before every
// longer key it begins: <0, 0, >0.
inline int CompareKeys(const uint8_t* a, const uint8_t* b) {
    const uint8_t na = a[0] ? uint8_t(a[0] - 1) : 0, nb = b[0] ? uint8_t(b[0] - 1) : 0;
    const int c = std::memcmp(a + 2, b + 2, std::min(na, nb));
    return c != 0 ? c : int(na) - int(nb);
}

// One entry of a level: its key and value, the value also as a
// length-prefixed string when it has at most 255 bytes (an entry that
// starts a level, or a key without value, reads as length 0 followed by its
// state byte).
struct Entry {
    uint8_t key[256] = {};
    uint8_t bytes[slots::kValueRoom] = {};
    uint16_t length = 0;
    uint8_t text[257] = {};

    bool Next(slots::Slot slot) {
        if (!SlotNextSized(slot, key, bytes, &length)) return false;
        if (length > 255) {
            text[0] = 0, text[1] = 0;
        } else if (length == 0) {
            text[0] = 0, text[1] = bytes[0];
        } else {
            text[0] = uint8_t(length);
            std::memcpy(text + 1, bytes, length);
        }
        return true;
    }
    // A value the program's plain reads cannot take.
    bool Oversized() const { return length > 255; }
};

}  // namespace recover

// The definition field/K2 of the fields level, only when it has exactly its
// stored size; read field by field.
bool ReadRecoveredDefinition(slots::Slot definitions, const uint8_t* field, FieldDefSummary* out);
