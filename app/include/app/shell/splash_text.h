// The progress line of the splash screen while the program starts: the
// texts of string list 136.
//
// Thread: the program's main thread only.
#pragma once

#include <cstdint>

enum : int16_t {
    kSplashInitializing = 1,  // "Initializing..."
    kSplashLoading = 2,       // "Loading..." + a name
    kSplashLoaded = 3,        // "Successfully loaded" + a name
    kSplashLoadFailed = 4,    // "Failed to load" + a name
};

// Shows item `item` of the list, followed by name (length-prefixed,
// Macintosh set; null for none).
void ShowSplashText(int16_t item, const uint8_t* name);
