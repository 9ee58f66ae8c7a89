// MDI children made by CreateWindowExA (internal to the platform layer).
#pragma once

#include <vector>

#include "win/mdi.h"

namespace plat::user {

// The styles every MDI child has.
constexpr DWORD kMdiChildStyle = WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_SYSMENU |
                                 WS_CAPTION | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;

// A child made with WS_EX_MDICHILD joins its client: numbered, listed,
// shown and activated.
void AdoptMdiChild(HWND child);
// "More Windows...": the modal "Select Window" list of `children` (the
// active one selected), owned by the frame; the index chosen with OK, or -1.
int ChooseMdiChild(HWND frame, const std::vector<HWND>& children, HWND active);
// The "MDIClient" class, registered on first use of CreateWindowExA.
void RegisterMdiClient();

}  // namespace plat::user
