// Files dropped from the desktop's shell: a window that accepts them
// (WS_EX_ACCEPTFILES) gets WM_DROPFILES with the drop's handle in wParam.
// The handle is a global memory block in the DROPFILES layout: the 20-byte
// header (offset of the names, the drop point in the client coordinates of
// the window that got it, whether it fell outside the client area, wide
// names), then the ANSI paths, each ended by a NUL, and one NUL more.
#pragma once

#include "win/types.h"

#define WM_DROPFILES 0x0233
#define WS_EX_ACCEPTFILES 0x00000010L

QX_DECLARE_HANDLE(HDROP);

extern "C" {

// Sets or clears the window's WS_EX_ACCEPTFILES.
WINBASEAPI void WINAPI DragAcceptFiles(HWND hWnd, BOOL fAccept);
// iFile 0xFFFFFFFF: the number of files. Otherwise the length of file
// iFile's path without its NUL when lpszFile is null, else the path copied
// (cut to cch - 1 characters and ended) and the characters copied; 0 for a
// file past the last.
WINBASEAPI UINT WINAPI DragQueryFileA(HDROP hDrop, UINT iFile, LPSTR lpszFile, UINT cch);
// The drop point; TRUE when it lies in the client area.
WINBASEAPI BOOL WINAPI DragQueryPoint(HDROP hDrop, POINT* lppt);
// Frees the drop.
WINBASEAPI void WINAPI DragFinish(HDROP hDrop);

}  // extern "C"
