// Everything the support layer keeps between calls outside the toolbox
// context (toolbox_context.h) and the dialog manager: the screen's units,
// the random numbers' seed, the loaded menus by number and the pop-up
// menus' state, in one record with one reset (the model: the platform's
// UiState). Reached through SupportState().
//
// Thread: the program's main thread only.
#pragma once

#include <cstdint>

#include "toolbox/menus.h"
#include "toolbox/types.h"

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
    // The loaded menu of each menu number 2 to 29 (menu_calls.h: MenuHandles);
    // null while not loaded. Written by the menu bar's loading and disposal
    // and by a file's own Script menu taking place 7.
    MenuHandle menus[30] = {};
    // A pop-up menu is tracked (popup_menu_calls.h); the rectangle callers
    // fill before asking for flag 0x40; the mouse captured by the dialog
    // toolkit or a button, which a pop-up releases first.
    bool inPopUpMenu = false;
    Rect popUpExclusionRect{};
    bool mouseCaptured = false;
    // Opening a menu recomputes the menu state (cleared while a dialog that
    // comes up by itself, the host messages', is on screen).
    bool menusAdjustOnOpen = true;

    void Reset() { *this = SupportLayerState{}; }
};

inline SupportLayerState& SupportState() {
    static constinit SupportLayerState state;
    return state;
}
