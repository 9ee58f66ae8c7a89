// Window classes and windows, in the least form the toolbox needs so far:
// classes are registered and unregistered, windows are created and destroyed
// and the top-level ones can be listed. Nothing is drawn and no message is
// sent yet: a class's window procedure is kept but never called.
//
// A class belongs to the module instance that registered it; its name is
// matched without regard to case. A window created with a parent and the
// WS_CHILD style is a child; every other window is top-level (an owned
// pop-up included). Failures set the thread's last error (win/errors.h).
//
// Thread: the program's main thread only (windows, their messages and the
// input state belong to it).
#pragma once

#include "win/types.h"

QX_DECLARE_HANDLE(HMENU);
QX_DECLARE_HANDLE(HICON);
QX_DECLARE_HANDLE(HBRUSH);
typedef HICON HCURSOR;

typedef LRESULT(CALLBACK* WNDPROC)(HWND, UINT, WPARAM, LPARAM);
typedef BOOL(CALLBACK* WNDENUMPROC)(HWND, LPARAM);

// Class styles (kept, no effect yet, except CS_GLOBALCLASS: such a class is
// found by CreateWindowExA whatever instance it is given).
#define CS_VREDRAW 0x0001
#define CS_HREDRAW 0x0002
#define CS_DBLCLKS 0x0008
#define CS_OWNDC 0x0020
#define CS_SAVEBITS 0x0800
#define CS_GLOBALCLASS 0x4000

// Window styles (kept; WS_CHILD decides whether a window is top-level).
#define WS_OVERLAPPED 0x00000000L
#define WS_POPUP 0x80000000L
#define WS_CHILD 0x40000000L
#define WS_VISIBLE 0x10000000L
#define WS_CAPTION 0x00C00000L
#define WS_BORDER 0x00800000L
#define WS_SYSMENU 0x00080000L
#define WS_OVERLAPPEDWINDOW 0x00CF0000L
#define CW_USEDEFAULT ((int)0x80000000)

struct WNDCLASSA {
    UINT style;
    WNDPROC lpfnWndProc;
    int cbClsExtra;
    int cbWndExtra;
    HINSTANCE hInstance;
    HICON hIcon;
    HCURSOR hCursor;
    HBRUSH hbrBackground;
    LPCSTR lpszMenuName;
    LPCSTR lpszClassName;
};
typedef WNDCLASSA* LPWNDCLASSA;

extern "C" {

// The class's atom. 0 with ERROR_INVALID_PARAMETER for no class, no window
// procedure, or a name that is empty or longer than 255 characters;
// ERROR_CLASS_ALREADY_EXISTS when the instance has a class of that name.
WINBASEAPI ATOM WINAPI RegisterClassA(const WNDCLASSA* lpWndClass);

// FALSE with ERROR_CLASS_DOES_NOT_EXIST when the instance has no such class,
// ERROR_CLASS_HAS_WINDOWS while windows of the class exist.
WINBASEAPI BOOL WINAPI UnregisterClassA(LPCSTR lpClassName, HINSTANCE hInstance);

// The class is the instance's own class of that name, else a CS_GLOBALCLASS
// class; NULL with ERROR_CANNOT_FIND_WND_CLASS when there is none,
// ERROR_INVALID_WINDOW_HANDLE for a parent that is no window. The title,
// position, size, menu and creation data are accepted and ignored.
WINBASEAPI HWND WINAPI CreateWindowExA(DWORD dwExStyle, LPCSTR lpClassName, LPCSTR lpWindowName,
                                       DWORD dwStyle, int X, int Y, int nWidth, int nHeight,
                                       HWND hWndParent, HMENU hMenu, HINSTANCE hInstance,
                                       LPVOID lpParam);

// Destroys the window and, first, every window it is the parent of.
// FALSE with ERROR_INVALID_WINDOW_HANDLE for no window.
WINBASEAPI BOOL WINAPI DestroyWindow(HWND hWnd);

WINBASEAPI BOOL WINAPI IsWindow(HWND hWnd);

// Calls lpEnumFunc for each top-level window, newest first, until it returns
// FALSE. The list is taken before the first call, so the callback may create
// and destroy windows. TRUE when every call returned TRUE.
WINBASEAPI BOOL WINAPI EnumWindows(WNDENUMPROC lpEnumFunc, LPARAM lParam);

// Copies the window's class name, cut to nMaxCount - 1 characters and
// terminated; returns the number of characters copied. 0 with
// ERROR_INVALID_WINDOW_HANDLE for no window, ERROR_INVALID_PARAMETER for no
// buffer or a count below 1.
WINBASEAPI int WINAPI GetClassNameA(HWND hWnd, LPSTR lpClassName, int nMaxCount);

}  // extern "C"
