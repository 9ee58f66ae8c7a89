// Painting window frames (internal to the platform layer).
#pragma once

#include "win/user.h"

namespace plat::user {

// Draws the frame of the window as its style and caption state say.
void PaintFrame(HWND hwnd);
// WM_NCACTIVATE's default: the caption drawn active or inactive.
LRESULT NcActivate(HWND hwnd, bool active);

}  // namespace plat::user
