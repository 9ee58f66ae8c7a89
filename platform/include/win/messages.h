// The thread's message queue. So far it holds only the keyboard and mouse
// input the host feeds in (plat::QueueInputMessage); nothing posts or sends
// window messages yet.
//
// Thread: the program's main thread only (windows, their messages and the
// input state belong to it).
#pragma once

#include "win/types.h"

struct MSG {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    DWORD time;  // GetTickCount when queued
    POINT pt;    // cursor position (screen) when queued
};
typedef MSG* LPMSG;

#define WM_KEYFIRST 0x0100
#define WM_KEYDOWN 0x0100
#define WM_KEYUP 0x0101
#define WM_CHAR 0x0102
#define WM_DEADCHAR 0x0103
#define WM_SYSKEYDOWN 0x0104
#define WM_SYSKEYUP 0x0105
#define WM_SYSCHAR 0x0106
#define WM_SYSDEADCHAR 0x0107
#define WM_KEYLAST 0x0108

#define WM_MOUSEFIRST 0x0200
#define WM_MOUSEMOVE 0x0200
#define WM_LBUTTONDOWN 0x0201
#define WM_LBUTTONUP 0x0202
#define WM_LBUTTONDBLCLK 0x0203
#define WM_RBUTTONDOWN 0x0204
#define WM_RBUTTONUP 0x0205
#define WM_RBUTTONDBLCLK 0x0206
#define WM_MBUTTONDOWN 0x0207
#define WM_MBUTTONUP 0x0208
#define WM_MBUTTONDBLCLK 0x0209
#define WM_MOUSELAST 0x0209

#define PM_NOREMOVE 0x0000
#define PM_REMOVE 0x0001

extern "C" {

// The first waiting message, oldest first, whose window is hWnd (any window
// when hWnd is NULL) and whose number lies in wMsgFilterMin..wMsgFilterMax
// (both 0: any number). TRUE and a copy in lpMsg when there is one, removed
// with PM_REMOVE; FALSE when none waits.
WINBASEAPI BOOL WINAPI PeekMessageA(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax,
                                    UINT wRemoveMsg);

}  // extern "C"
