// MDI children made by CreateWindowExA (internal to the platform layer).
#pragma once

#include "win/mdi.h"

namespace plat::user {

// The styles every MDI child has.
constexpr DWORD kMdiChildStyle = WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_SYSMENU |
                                 WS_CAPTION | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;

// A child made with WS_EX_MDICHILD joins its client: numbered, listed,
// shown and activated.
void AdoptMdiChild(HWND child);
// The "MDIClient" class, registered on first use of CreateWindowExA.
void RegisterMdiClient();

}  // namespace plat::user
