// The shell's shared services: default settings seeded from the resource
// library's template, the start-up screen state, and the dialling mode.
//
// Thread: the program's main thread only.
#pragma once

#include <cstdint>

#include "app/files/settings_template.h"
#include "win/types.h"

// Set once by InitScreenState.
struct ScreenStateRecord {
    double invalidNumber = 0;      // the quiet NaN of code 255
    uint8_t screenFontClass = 1;   // 1 at 96 or fewer pixels per inch, else 2
    HRGN scratchRegion = nullptr;  // borrowed by drawing code for clipping
};
ScreenStateRecord& ScreenState();
// The invalid number, the cursor kinds (from the resource library), the
// screen font class, the scratch region, the cursor stack with the watch
// shown, and an empty port stack.
void InitScreenState();
// Disposes the scratch region (shut-down).
void DisposeScreenState();

// True when the Dial Phone step hands numbers to the system's telephony
// service: not under Win32s, nor under Windows NT before 4, nor when the
// program's own modem dialling is chosen in the preferences.
bool UseSystemDialing();
