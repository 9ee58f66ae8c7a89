// What the frame, document and palette windows refuse while a dialog is
// up: their procedures pass each message here before handling it.
//
// Thread: the program's main thread only.
#pragma once

#include "win/types.h"

// Window kinds of FilterFrameMessage.
enum : int { kFilterFrame = 0, kFilterDocument = 1, kFilterPalette = 2 };

// May set *message to 0: the message is swallowed and the result is what
// the procedure gives for it. Applies while a dialog is current, and always
// to WM_ACTIVATEAPP. The MDI client goes to the default frame procedure
// for the frame's hit tests.
LRESULT FilterFrameMessage(HWND window, HWND mdiClient, UINT* message, WPARAM wParam, LPARAM lParam,
                           int windowKind);
