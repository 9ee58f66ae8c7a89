// The shell's shared services: default settings seeded from the resource
// library's template, the start-up screen state, and the dialling mode.
//
// Thread: the program's main thread only.
#pragma once

#include <cstdint>

#include "win/types.h"

// The room SeedSettingsFromTemplate's work buffer must have.
constexpr int32_t kSeedBufferSize = 2048;

// Seeds the section named by string id of the resource library (at most 47
// characters); nothing when the work buffer cannot be had.
void SeedSettingsSection(int16_t id);
// When the section of the settings store holds no keys: its keys and values
// (values of at most 47 characters) copied in order from the resource
// library's TEMPLATE 1, read through a temporary ini file that is deleted
// again whatever happens. True when the section holds keys afterwards;
// false (nothing written) when the template has none for it or could not
// be written out.
bool SeedSettingsFromTemplate(const char* section, char* buffer);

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
