// Default settings: empty sections of the settings store seeded from the
// resource library's template (TEMPLATE 1, an ini text).
//
// Thread: the program's main thread only.
#pragma once

#include <cstdint>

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
