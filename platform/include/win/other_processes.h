// Windows of other processes, and the end of the desktop's session.
//
// Every top-level window is published on the machine (every process using
// the same C: root): FindWindowA and FindWindowExA at the desktop's level
// look through the calling process's windows first, then the other
// processes'. A window of another process has a handle value of its own,
// naming that process and window, never reused. IsWindow, GetClassNameA,
// GetWindowTextA, IsIconic, IsZoomed, ShowWindow, SetForegroundWindow,
// BringWindowToTop, PostMessageA, SendMessageA and SendMessageTimeoutA
// accept it: the call is carried to the owning process and run there on the
// window's thread, the next time that thread looks at its queue (before its
// posted messages), and a send returns that process's result.
//
// Parameters cross as numbers: a message whose documented parameters are
// pointers (WM_SETTEXT, WM_COPYDATA, WM_CREATE, ...) fails with
// ERROR_INVALID_PARAMETER without reaching the other process; private
// messages (WM_USER and above) pass their values. A send waits at most 5
// seconds of the layer's clock (SendMessageTimeoutA: the caller's limit),
// then fails with ERROR_TIMEOUT; one whose process ends meanwhile fails with
// ERROR_INVALID_WINDOW_HANDLE. The calling thread takes no messages while it
// waits.
#pragma once

#include "win/types.h"

#define WM_QUERYENDSESSION 0x0011  // answer TRUE when the session may end
#define WM_ENDSESSION 0x0016       // wParam: whether it ends
#define WM_COPYDATA 0x004A         // lParam: a COPYDATASTRUCT

// WM_QUERYENDSESSION and WM_ENDSESSION lParam.
#define ENDSESSION_LOGOFF 0x80000000

typedef struct tagCOPYDATASTRUCT {
    ULONG_PTR dwData;
    DWORD cbData;
    LPVOID lpData;
} COPYDATASTRUCT, *PCOPYDATASTRUCT;

// SendMessageTimeoutA flags (accepted; every send to another process is
// limited by uTimeout).
#define SMTO_NORMAL 0x0000
#define SMTO_BLOCK 0x0001
#define SMTO_ABORTIFHUNG 0x0002
#define SMTO_NOTIMEOUTIFNOTHUNG 0x0008

extern "C" {
// As SendMessageA, waiting at most uTimeout milliseconds for a window of
// another process: nonzero with the answer in *lpdwResult (when given), or
// 0 with ERROR_TIMEOUT, ERROR_INVALID_WINDOW_HANDLE or
// ERROR_INVALID_PARAMETER. A window of the calling thread answers at once;
// one of another thread of this process is refused (ERROR_ACCESS_DENIED),
// as SendMessageA refuses it.
WINBASEAPI LRESULT WINAPI SendMessageTimeoutA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam,
                                              UINT fuFlags, UINT uTimeout, PDWORD_PTR lpdwResult);
}
