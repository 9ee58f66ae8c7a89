// Recover: the check of an order level, shared by layouts and scripts.
#include "records/recover_walk.h"

#include <cstring>

#include "app/records/work_slot.h"

namespace recover {

namespace {
constexpr uint8_t kOrderId = 3;
}

IdWalk CheckIdLevels(RecoveryRun& run, Slot ids, bool (*keep)(RecoveryRun& run, Slot level)) {
    IdWalk walk;
    WorkSlot level;
    WalkEntry e;
    while (!run.aborted && NextEntry(ids, &e)) {
        RecoverStep(run, walk.kept);
        bool kept = IsSerialKey(e.key.data()) && e.IsLevel();
        if (kept) {
            SlotSetPtr(ids, level.slot);
            kept = keep(run, level.slot);
        }
        if (!kept) {
            SlotDelete(ids, e.key.data());
            continue;
        }
        walk.lastId = e.key;
        ++walk.kept;
    }
    return walk;
}

OrderCheck CheckOrderLevel(RecoveryRun& run, Slot parent, Slot items, int32_t expected,
                           int32_t step) {
    OrderCheck result;
    WorkSlot order;
    SlotOpenLevel(parent, K(kOrderId).data(), order.slot);
    int32_t count = 0;
    WalkEntry e;
    while (!run.aborted && NextEntry(order.slot, &e)) {
        RecoverStep(run, step);
        const uint8_t* key = e.key.data();
        // A numbered key: one segment of a 16-bit number, big-endian.
        if (key[0] >= 3) result.lastNumber = uint16_t(key[2] << 8 | key[3]);
        // The value is an id; only serial keys name entries the repair kept.
        Key id{};
        if (e.length < id.size()) {
            id[0] = uint8_t(e.length);
            std::memcpy(id.data() + 1, e.value.data(), e.length);
        }
        if (IsSerialKey(id.data()) && SlotKeyExists(items, id.data()))
            ++count;
        else
            SlotDelete(order.slot, key);
    }
    result.kept = true;
    if (!run.aborted && count != expected) {
        SlotDelete(parent, K(kOrderId).data());
        result.kept = false;
    }
    return result;
}

}  // namespace recover
