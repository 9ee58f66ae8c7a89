// Recover: the check of an order level, shared by layouts and scripts.
#include "recover/recover_walk.h"

#include <cstring>

#include "app/slots/catalog_ids.h"
#include "app/slots/work_slot.h"

using namespace catalog;

namespace recover {

namespace {}

IdWalk CheckIdLevels(RecoveryRun& run, Slot ids, bool (*keep)(RecoveryRun& run, Slot level)) {
    IdWalk walk;
    WorkSlot level;
    Entry e;
    while (!run.aborted && e.Next(ids)) {
        RecoverStep(run, walk.kept);
        bool kept = IsSerialKey(e.key) && IsLevelEntry(e.text);
        if (kept) {
            SlotSetPtr(ids, level.slot);
            kept = keep(run, level.slot);
        }
        if (!kept) {
            SlotDelete(ids, e.key);
            continue;
        }
        std::memcpy(walk.lastId.data(), e.key, size_t(e.key[0]) + 1);
        ++walk.kept;
    }
    return walk;
}

OrderCheck CheckOrderLevel(RecoveryRun& run, Slot parent, Slot items, int32_t expected,
                           int32_t step) {
    OrderCheck result;
    WorkSlot order;
    SlotOpenLevel(parent, KeyPath{kind::kOrder}.data(), order.slot);
    int32_t count = 0;
    Entry e;
    while (!run.aborted && e.Next(order.slot)) {
        RecoverStep(run, step);
        const uint8_t* key = e.key;
        // A numbered key: one segment of a 16-bit number, big-endian.
        if (key[0] >= 3) result.lastNumber = uint16_t(key[2] << 8 | key[3]);
        // The value is an id; only serial keys name entries the repair kept.
        if (IsSerialKey(e.text) && SlotKeyExists(items, e.text))
            ++count;
        else
            SlotDelete(order.slot, key);
    }
    result.kept = true;
    if (!run.aborted && count != expected) {
        SlotDelete(parent, KeyPath{kind::kOrder}.data());
        result.kept = false;
    }
    return result;
}

}  // namespace recover
