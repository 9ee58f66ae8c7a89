// Painting window frames (internal to the platform layer).
#pragma once

#include "win/user.h"

namespace plat::user {

// Draws the frame of the window as its style and caption state say, only
// within `update` (screen coordinates, as WM_NCPAINT's wParam; NULL or 1:
// everywhere).
void PaintFrame(HWND hwnd, HRGN update = nullptr);
// WM_NCACTIVATE's default: the caption drawn active or inactive.
LRESULT NcActivate(HWND hwnd, bool active);

}  // namespace plat::user
