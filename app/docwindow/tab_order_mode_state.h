// The Set Tab Order mode's state shared by its working set, its mode and
// its dialog (tab_numbers.cpp, tab_order_mode.cpp, tab_order_dialog.cpp).
//
// Thread: the program's main thread only.
#pragma once

#include <cstdint>

#include "app/docwindow/tab_order_set.h"
#include "app/slots/slots.h"

namespace tab_order {

// The slots positioned at the working levels (kNoSlot while none).
struct WorkingLevels {
    DocumentRecord* window = nullptr;
    slots::Slot root = slots::kNoSlot;
    slots::Slot positions = slots::kNoSlot;
    slots::Slot numbers = slots::kNoSlot;
    slots::Slot shown = slots::kNoSlot;
    slots::Slot firstNumbered = slots::kNoSlot;
};

struct ModeState : TabOrderModeView {
    WorkingLevels set;
    HRGN blinkRegion = nullptr;
    uint32_t lastBlink = 0;
};

ModeState& Mode();

}  // namespace tab_order
