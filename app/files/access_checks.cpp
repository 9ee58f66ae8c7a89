// The consistency check of a file that was not closed properly.
#include "app/files/access_checks.h"

#include "app/support/errors.h"
#include "engine/records.h"

namespace {

constexpr int16_t kDamaged = 805;

}  // namespace

int16_t CheckFileConsistency(slots::Slot slot) {
    if (SlotVerify(slot)) return 0;
    if (SlotState().lastEngineError == kVerifyIncomplete)
        return 0;  // stopped before the end: used as it is
    if (SlotState().lastEngineError == kVerifyBroken) return kDamaged;
    return MapSystemError(SlotState().lastEngineError);
}
