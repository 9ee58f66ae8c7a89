// Private to Recover's repair steps of layouts, scripts, fonts and named
// objects: level checks, the walk over a kind's levels of ids and the check
// of an order level, shared by layouts and scripts.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <span>

#include "app/recover/recovery.h"
#include "app/slots/catalog_ids.h"
#include "app/slots/catalog_keys.h"
#include "app/slots/slots.h"
#include "recover/recover_keys.h"

namespace recover {

using slots::Slot;
using Key = std::array<uint8_t, 256>;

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
