// Owner-drawn menu items shown over a dialog (the pop-up buttons of its
// panels) are measured and drawn by the handlers the shell installs at
// start-up; the dialog procedure hands them every measure-item and
// draw-item message that is not its own pop-up entries'.
//
// Thread: the program's main thread only.
#pragma once

#include "win/owner_draw.h"

struct OwnerMenuItemHandlers {
    void (*measure)(MEASUREITEMSTRUCT* measure) = nullptr;
    void (*draw)(const DRAWITEMSTRUCT* draw) = nullptr;
};
// The handlers from now on (none: the messages are left to the system).
void InstallOwnerMenuItemHandlers(const OwnerMenuItemHandlers& handlers);
const OwnerMenuItemHandlers& OwnerMenuItems();
