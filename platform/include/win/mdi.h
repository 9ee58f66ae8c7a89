// The multiple-document interface: the "MDIClient" class whose children are
// documents inside a frame window, the frame's and children's default
// procedures, and the keys that switch between children.
//
// The client is created with CLIENTCREATESTRUCT (the frame's Window menu
// and the first child id). Its children come from WM_MDICREATE,
// CreateMDIWindowA, or CreateWindowExA with WS_EX_MDICHILD and the client
// as parent; they are numbered from the first child id in the order they
// were made (renumbered when one goes) and listed in the Window menu: up to
// nine as "&1 Title" ... with the active one checked, then "&More
// Windows..." (id: first child id + 9).
//
// Activating a child sends, in order: WM_NCACTIVATE(FALSE) and
// WM_MDIACTIVATE(old, new) to the old child, WM_NCACTIVATE(TRUE) and
// WM_MDIACTIVATE(old, new) to the new one, WM_CHILDACTIVATE to the new one,
// and sets the focus to it. A maximised child fills the client with its
// frame outside it; its system-menu icon becomes position 0 of the frame's
// menu bar and its minimise, restore and close buttons the bar's right end,
// and the frame's title reads "Frame - [Child]". Activating another child
// while one is maximised maximises that one and restores the other.
// Minimised children are icons along the client's bottom edge.
//
// Arrangements in the client rectangle (iconic children stay icons and keep
// the bottom row free, SM_CYMINIMIZED high, when there are any):
//   WM_MDITILE, MDITILE_VERTICAL: side by side in columns of equal width,
//     as many columns as children up to 3, else ceil(sqrt(n)) columns,
//     each column's children stacked in equal heights; the active child
//     first (top left), then down the z-order; remainders of a division go
//     to the last column and the last row.
//   MDITILE_HORIZONTAL: the same with rows and columns exchanged.
//   WM_MDICASCADE: from the bottom of the z-order up, each child at (k * d,
//     k * d) for k = 0, 1, ..., where d = SM_CYCAPTION + SM_CYFRAME, all of
//     the size of the client less (n - 1) * d each way.
#pragma once

#include "win/menus.h"
#include "win/messages.h"
#include "win/user.h"

#define WS_EX_MDICHILD 0x00000040L

#define WM_CHILDACTIVATE 0x0022
#define WM_MDICREATE 0x0220
#define WM_MDIDESTROY 0x0221
#define WM_MDIACTIVATE 0x0222
#define WM_MDIRESTORE 0x0223
#define WM_MDINEXT 0x0224
#define WM_MDIMAXIMIZE 0x0225
#define WM_MDITILE 0x0226
#define WM_MDICASCADE 0x0227
#define WM_MDIICONARRANGE 0x0228
#define WM_MDIGETACTIVE 0x0229
#define WM_MDISETMENU 0x0230
#define WM_MDIREFRESHMENU 0x0234

#define MDITILE_VERTICAL 0x0000
#define MDITILE_HORIZONTAL 0x0001
#define MDITILE_SKIPDISABLED 0x0002

#define MDIS_ALLCHILDSTYLES 0x0001

struct CLIENTCREATESTRUCT {
    HANDLE hWindowMenu;  // the frame's Window menu (HMENU), or NULL
    UINT idFirstChild;
};

struct MDICREATESTRUCTA {
    LPCSTR szClass;
    LPCSTR szTitle;
    HANDLE hOwner;  // the instance
    int x;
    int y;
    int cx;
    int cy;
    DWORD style;
    LPARAM lParam;  // the child's creation data
};
typedef MDICREATESTRUCTA* LPMDICREATESTRUCTA;

extern "C" {

// The frame's procedure passes everything it does not handle here:
// WM_COMMAND of the Window menu's ids activates that child (a maximised
// child's system commands go to it), WM_SIZE fits the client into the
// frame's client area, WM_SETFOCUS gives the focus to the client,
// WM_MENUCHAR with "-" opens the active child's system menu.
WINBASEAPI LRESULT WINAPI DefFrameProcA(HWND hWnd, HWND hWndMDIClient, UINT uMsg, WPARAM wParam,
                                        LPARAM lParam);
// A child's procedure passes everything it does not handle here:
// WM_CHILDACTIVATE and WM_SETFOCUS activate it; WM_SYSCOMMAND minimises,
// maximises, restores, closes (WM_MDIDESTROY) and moves to the next child;
// WM_GETMINMAXINFO allows the maximised size; WM_MENUCHAR goes to the frame.
WINBASEAPI LRESULT WINAPI DefMDIChildProcA(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam);
WINBASEAPI HWND WINAPI CreateMDIWindowA(LPCSTR lpClassName, LPCSTR lpWindowName, DWORD dwStyle,
                                        int X, int Y, int nWidth, int nHeight, HWND hWndParent,
                                        HINSTANCE hInstance, LPARAM lParam);
// Ctrl+F4 closes the active child, Ctrl+F6 and Ctrl+Tab activate the next
// one, with Shift the previous one; Alt+hyphen opens its system menu. TRUE
// when the message was one of these.
WINBASEAPI BOOL WINAPI TranslateMDISysAccel(HWND hWndClient, LPMSG lpMsg);

}  // extern "C"
