// Numbers of the engine library's resource strings (shared with its
// resource script, so plain definitions).
#pragma once

#define IDS_PREFERENCES_SECTION 129  // "4.0 Preferences"
#define IDS_CACHE_SIZE_KEY 130       // "Cache Size"
