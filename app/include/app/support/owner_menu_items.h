// Owner-drawn menu items shown over a dialog (the pop-up buttons of its
// panels) are measured and drawn by the handlers the shell installs at
// start-up; the dialog procedure hands them the measure-item and draw-item
// messages of menu items.
//
// Thread: the program's main thread only.
#pragma once

#include "win/owner_draw.h"

struct OwnerMenuItemHandlers {
    void (*measure)(MEASUREITEMSTRUCT* measure) = nullptr;
    void (*draw)(const DRAWITEMSTRUCT* draw) = nullptr;
};
// A menu's item: the window system's menus (1) and the library's own
// pop-up menus (0x8001); other owner-drawn controls are not handed on.
inline bool IsOwnerMenuItem(UINT controlType) {
    return controlType == ODT_MENU || controlType == 0x8001;
}
// The handlers from now on (none: the messages are left to the system).
void InstallOwnerMenuItemHandlers(const OwnerMenuItemHandlers& handlers);
const OwnerMenuItemHandlers& OwnerMenuItems();
