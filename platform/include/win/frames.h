// Window frames: the non-client area by style, hit testing, and the system
// commands DefWindowProcA carries out (moving, sizing, minimising,
// maximising, restoring, closing).
//
// Frame thickness: WS_THICKFRAME SM_CXFRAME, else a dialog frame
// (WS_DLGFRAME or WS_EX_DLGMODALFRAME) SM_CXDLGFRAME, else WS_BORDER
// SM_CXBORDER; inside it the caption (SM_CYCAPTION, SM_CYSMCAPTION for
// WS_EX_TOOLWINDOW), the menu bar (SM_CYMENU, a top-level window with a
// menu), WS_EX_CLIENTEDGE (SM_CXEDGE), WS_EX_STATICEDGE (SM_CXBORDER) and
// the scroll bars' places (SM_CXVSCROLL, SM_CYHSCROLL).
#pragma once

#include "win/messages.h"
#include "win/user.h"

#define WS_EX_WINDOWEDGE 0x00000100L
#define WS_EX_STATICEDGE 0x00020000L

// More WM_NCHITTEST answers
#define HTSYSMENU 3
#define HTGROWBOX 4
#define HTSIZE HTGROWBOX
#define HTMENU 5
#define HTHSCROLL 6
#define HTVSCROLL 7
#define HTMINBUTTON 8
#define HTREDUCE HTMINBUTTON
#define HTMAXBUTTON 9
#define HTZOOM HTMAXBUTTON
#define HTLEFT 10
#define HTRIGHT 11
#define HTTOP 12
#define HTTOPLEFT 13
#define HTTOPRIGHT 14
#define HTBOTTOM 15
#define HTBOTTOMLEFT 16
#define HTBOTTOMRIGHT 17
#define HTBORDER 18
#define HTCLOSE 20

#define WM_SYSCOMMAND 0x0112
#define WM_NCLBUTTONUP 0x00A2
#define WM_NCLBUTTONDBLCLK 0x00A3
#define WM_SIZING 0x0214
#define WM_MOVING 0x0216
#define WM_ENTERSIZEMOVE 0x0231
#define WM_EXITSIZEMOVE 0x0232

// WM_SIZING edges
#define WMSZ_LEFT 1
#define WMSZ_RIGHT 2
#define WMSZ_TOP 3
#define WMSZ_TOPLEFT 4
#define WMSZ_TOPRIGHT 5
#define WMSZ_BOTTOM 6
#define WMSZ_BOTTOMLEFT 7
#define WMSZ_BOTTOMRIGHT 8

// WM_SYSCOMMAND (the low four bits are the system's own)
#define SC_SIZE 0xF000
#define SC_MOVE 0xF010
#define SC_MINIMIZE 0xF020
#define SC_MAXIMIZE 0xF030
#define SC_CLOSE 0xF060
#define SC_RESTORE 0xF120

extern "C" {

typedef struct tagWINDOWPLACEMENT {
    UINT length;
    UINT flags;
    UINT showCmd;
    POINT ptMinPosition;
    POINT ptMaxPosition;
    RECT rcNormalPosition;
} WINDOWPLACEMENT, *LPWINDOWPLACEMENT;

// The rectangle a window of that style needs around a client rectangle.
WINBASEAPI BOOL WINAPI AdjustWindowRectEx(LPRECT lpRect, DWORD dwStyle, BOOL bMenu,
                                          DWORD dwExStyle);
WINBASEAPI BOOL WINAPI AdjustWindowRect(LPRECT lpRect, DWORD dwStyle, BOOL bMenu);

// showCmd SW_SHOWNORMAL, SW_SHOWMINIMIZED or SW_SHOWMAXIMIZED; the normal
// rectangle stays what the window returns to while it is minimised or
// maximised. lpwndpl->length must be sizeof(WINDOWPLACEMENT).
WINBASEAPI BOOL WINAPI GetWindowPlacement(HWND hWnd, WINDOWPLACEMENT* lpwndpl);
WINBASEAPI BOOL WINAPI SetWindowPlacement(HWND hWnd, const WINDOWPLACEMENT* lpwndpl);

// Draws the caption active (bInvert: the other way from now) or as
// activation has it (FALSE); returns whether it was drawn active before.
WINBASEAPI BOOL WINAPI FlashWindow(HWND hWnd, BOOL bInvert);

}  // extern "C"
