// Everything the support layer keeps between calls outside the toolbox
// context (toolbox_context.h) and the dialog manager: the screen's units
// and the random numbers' seed, in one record with one reset (the model:
// the platform's UiState). Reached through SupportState().
//
// Thread: the program's main thread only.
#pragma once

#include <cstdint>

struct SupportLayerState {
    // Vertical pixels per inch of the screen; turns layout units into pixels.
    int16_t screenPixelsPerInch = 96;
    // Selection handles: 6 pixels on screens of more than 96 pixels per
    // inch, else 4; and half of that (InitScreenUnits).
    int16_t handleSize = 4;
    int16_t halfHandleSize = 2;
    // Layouts drawn expanded (the settings' choice, taken at start-up).
    bool expandedDisplay = false;
    // The seed of the calculation functions' random numbers (InitRandomSeed).
    double randomSeed = 0;

    void Reset() { *this = SupportLayerState{}; }
};

inline SupportLayerState& SupportState() {
    static constinit SupportLayerState state;
    return state;
}
