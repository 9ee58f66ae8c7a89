// Shared by the font menu and its dialog (internal to QXTOOLS).
//
// Thread: the program's main thread only.
#pragma once

#include <cstdint>

#include "toolbox/menus.h"

namespace menus {

// Searches the font menu's sorted items for the face (ANSI, compared as the
// items' texts are): true with *position its item's place (from 0), else
// false with *position where it belongs.
bool FindFontItem(MenuHandle menu, const char* ansiName, int32_t* position);
// Menu flag 0x0008, and 0x0004 exactly when previews are shown.
void SetFontMenuFlags(MenuHandle menu, bool previews);

}  // namespace menus
