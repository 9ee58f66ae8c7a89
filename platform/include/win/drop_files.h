// Files dropped from the desktop's shell: a window that accepts them
// (WS_EX_ACCEPTFILES) gets WM_DROPFILES with the drop's handle in wParam.
#pragma once

#include "win/types.h"

#define WM_DROPFILES 0x0233
#define WS_EX_ACCEPTFILES 0x00000010L

extern "C" {

// Sets or clears the window's WS_EX_ACCEPTFILES.
WINBASEAPI void WINAPI DragAcceptFiles(HWND hWnd, BOOL fAccept);

}  // extern "C"
