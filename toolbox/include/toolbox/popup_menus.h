// Pop-up menus: their window classes, "QXPRO3POPUP" for the menu and
// "QXPRO3POPUPITEM" for its items, belong to the library instance that
// registers them.
//
// Thread: the program's main thread only.
#pragma once

#include "toolbox/types.h"
#include "win/types.h"

// Registers both classes for the instance: 0, or -1 when either cannot be
// registered (neither is then left registered).
QXTOOLS_API int32_t InitPopupMenus(HINSTANCE instance);

// Unregisters both classes of the instance (the library's detach).
QXTOOLS_API void ExitPopupMenus(HINSTANCE instance);
