// Shared by the window record calls (internal to QXTOOLS): the handle of a
// record and the record of a handle.
#pragma once

#include "toolbox/window_records.h"
#include "win/types.h"

namespace toolbox_windows {

// The record's window; null for a null record.
inline HWND Hwnd(WindowPtr window) {
    return window ? window->port.window : nullptr;
}

// Screen position of the port's local origin (the window origin in device
// units, then on the screen): what ML_MoveUpdateRgn keeps in the record.
Point OriginOnScreen(WindowPtr window);

}  // namespace toolbox_windows
