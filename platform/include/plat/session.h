// The end of the desktop's session, as the host plays it (a user logging
// off or shutting down).
#pragma once

#include "win/types.h"

namespace plat {

// Asks every top-level window of the process, front to back, with
// WM_QUERYENDSESSION (lParam ENDSESSION_LOGOFF) until one answers FALSE,
// then tells each window asked with WM_ENDSESSION whether the session ends
// (wParam TRUE only when every window agreed). True when every window
// agreed. The procedures run on the calling thread, as the window manager's
// sends do.
WINBASEAPI bool EndSession();

}  // namespace plat
