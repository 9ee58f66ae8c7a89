// Privileges, password and consistency checks of an open, in the form they
// take while files carry no passwords.
#include "app/files/access_checks.h"

#include "app/slots/catalog_ids.h"
#include "app/support/errors.h"
#include "engine/key_path.h"
#include "engine/records.h"

using namespace catalog;

namespace {

constexpr int16_t kPasswordsRefused = 808;
constexpr int16_t kDamaged = 805;

bool HasPasswords(slots::Slot file) {
    slots::Slot level = slots::kNoSlot;
    NewSlot(&level);
    uint8_t key[kReturnedKeyRoom + 1] = {};
    uint8_t value[256];
    const bool any =
        SlotFindLevel(
            file, KeyPath{top::kPrivileges, privileges::kPasswords, privileges::kEntries}.data(),
            level) &&
        SlotNext(level, key, value);
    SlotFreeId(level);
    return any;
}

}  // namespace

int16_t VerifyAccessPrivileges(DocumentRecord* d) {
    if (HasPasswords(d->workingFile)) return kPasswordsRefused;
    d->privileges = kAllPasswordPrivileges;
    return 0;
}

bool EvaluatePassword(DocumentRecord* d, uint8_t, bool, bool) {
    if (HasPasswords(d->databaseFile)) return false;
    d->privileges = kAllPasswordPrivileges;
    return true;
}

int16_t CheckFileConsistency(slots::Slot slot) {
    if (SlotVerify(slot)) return 0;
    if (SlotState().lastEngineError == kVerifyIncomplete)
        return 0;  // stopped before the end: used as it is
    if (SlotState().lastEngineError == kVerifyBroken) return kDamaged;
    return MapSystemError(SlotState().lastEngineError);
}
