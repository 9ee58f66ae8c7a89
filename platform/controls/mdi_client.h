// The MDI client and its "Select Window" list (internal to the platform
// layer).
#pragma once

#include <vector>

#include "win/mdi.h"

namespace plat::controls {

// The "MDIClient" class's procedure. A child made with WS_EX_MDICHILD joins
// its client when CreateWindowExA tells the client of it (WM_MDIREFRESHMENU
// with the child in wParam): numbered, listed, activated when visible.
LRESULT CALLBACK MdiClientProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
// "More Windows...": the modal "Select Window" list of `children` (the
// active one selected), owned by the frame; the index chosen with OK, or -1.
int ChooseMdiChild(HWND frame, const std::vector<HWND>& children, HWND active);

}  // namespace plat::controls
