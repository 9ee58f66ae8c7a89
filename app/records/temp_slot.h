// A slot of the caller's scope: allocated on construction, freed on exit.
#pragma once

#include "app/records/slots.h"

struct TempSlot {
    slots::Slot slot = slots::kNoSlot;
    TempSlot() { NewSlot(&slot); }
    ~TempSlot() {
        if (slot != slots::kNoSlot) SlotFreeId(slot);
    }
    TempSlot(const TempSlot&) = delete;
    TempSlot& operator=(const TempSlot&) = delete;
};
