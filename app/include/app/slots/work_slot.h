// A slot of the caller's own for one walk, freed when it goes out of scope.
#pragma once

#include "app/slots/slots.h"

struct WorkSlot {
    slots::Slot slot = slots::kNoSlot;
    WorkSlot() { NewSlot(&slot); }
    ~WorkSlot() {
        if (slot != slots::kNoSlot) SlotFreeId(slot);
    }
    WorkSlot(const WorkSlot&) = delete;
    WorkSlot& operator=(const WorkSlot&) = delete;
};
