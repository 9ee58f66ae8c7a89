// Private to Recover's repair steps: catalogue keys, the walk over a level
// whose values may be anything a damaged file holds, and the check of an
// order level shared by layouts and scripts.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <span>

#include "app/records/catalog_keys.h"
#include "app/records/recovery_run.h"
#include "app/records/slots.h"

namespace recover {

using slots::Slot;
using Key = std::array<uint8_t, 256>;

// The catalogue key Kn: {2, 1, n}.
struct CatKey {
    uint8_t b[3];
    const uint8_t* data() const { return b; }
};
constexpr CatKey K(uint8_t id) {
    return CatKey{{2, 1, id}};
}

// One entry as a sized walk gives it: values of any stored length (a plain
// walk ends at a value of 256 bytes or more).
struct WalkEntry {
    Key key{};
    std::array<uint8_t, slots::kValueRoom> value{};
    uint16_t length = 0;
    // An empty value whose state byte says it starts a level.
    bool IsLevel() const {
        const uint8_t plain[2] = {0, value[0]};
        return length == 0 && IsLevelEntry(plain);
    }
};

inline bool NextEntry(Slot slot, WalkEntry* e) {
    e->value[0] = 0;
    return SlotNextSized(slot, e->key.data(), e->value, &e->length);
}

// Whether the key under the slot is a level.
inline bool IsLevelAt(Slot slot, const uint8_t* key) {
    std::array<uint8_t, 2> state{};
    uint16_t length = 0;
    if (!SlotGetSized(slot, key, state, &length)) return false;
    const uint8_t plain[2] = {0, state[0]};
    return length == 0 && IsLevelEntry(plain);
}

// A serial key held in room bytes (length byte included): a damaged length
// byte that points past the room is no key.
inline bool IsSerialWithin(const uint8_t* key, size_t room) {
    return key[0] < room && IsSerialKey(key);
}

// The key of one level past the last serial key: positioning on it and
// stepping back gives a level's last key.
constexpr CatKey kPastLast = K(255);

// Walks a kind's level of ids (K4/K5, K17/K5): an entry is kept when its
// key is a serial key, it is a level, and keep (given a slot inside it)
// agrees; the others go. The count kept and the last id kept.
struct IdWalk {
    int32_t kept = 0;
    Key lastId{};
};
IdWalk CheckIdLevels(RecoveryRun& run, Slot ids, bool (*keep)(RecoveryRun& run, Slot level));

// Walks the order level K3 of parent (numbered keys, each value the id of
// an entry of items): entries whose id is not in items go. Unless the run
// was aborted, an order whose remaining count differs from expected goes as
// a whole. Progress stays at step. The number of the last entry read (0
// when none), and whether the order level is left.
struct OrderCheck {
    uint16_t lastNumber = 0;
    bool kept = false;
};
OrderCheck CheckOrderLevel(RecoveryRun& run, Slot parent, Slot items, int32_t expected,
                           int32_t step);

}  // namespace recover
