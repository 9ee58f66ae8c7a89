// Window classes and windows: registration, creation and destruction, the
// window tree and z-order, geometry, window data, focus, activation, capture,
// carets and cursors. The client area is what WM_NCCALCSIZE leaves: by
// default the window less its frame (win/frames.h); painting is in
// win/paint.h.
//
// A class belongs to the module instance that registered it; its name is
// matched without regard to case. A window created with a parent and the
// WS_CHILD style is a child; every other window is top-level (a pop-up given
// a "parent" is owned by that window's top-level ancestor). Coordinates of a
// child are relative to its parent's client area, of a top-level window to
// the screen. Failures set the thread's last error (win/errors.h).
//
// Thread: the program's main thread only (windows, their messages and the
// input state belong to it); IsWindow from any thread.
#pragma once

#include "win/types.h"

QX_DECLARE_HANDLE(HMENU);
QX_DECLARE_HANDLE(HICON);
QX_DECLARE_HANDLE(HBRUSH);
typedef HICON HCURSOR;

typedef LRESULT(CALLBACK* WNDPROC)(HWND, UINT, WPARAM, LPARAM);
typedef BOOL(CALLBACK* WNDENUMPROC)(HWND, LPARAM);
typedef BOOL(CALLBACK* PROPENUMPROCA)(HWND, LPCSTR, HANDLE);

// Class styles. CS_DBLCLKS: the class's windows get double-click messages;
// CS_GLOBALCLASS: found by CreateWindowExA whatever instance it is given; the
// others are kept for drawing.
#define CS_VREDRAW 0x0001
#define CS_HREDRAW 0x0002
#define CS_DBLCLKS 0x0008
#define CS_OWNDC 0x0020
#define CS_CLASSDC 0x0040
#define CS_SAVEBITS 0x0800
#define CS_GLOBALCLASS 0x4000

// Window styles.
#define WS_OVERLAPPED 0x00000000L
#define WS_POPUP 0x80000000L
#define WS_CHILD 0x40000000L
#define WS_MINIMIZE 0x20000000L
#define WS_VISIBLE 0x10000000L
#define WS_DISABLED 0x08000000L
#define WS_CLIPSIBLINGS 0x04000000L
#define WS_CLIPCHILDREN 0x02000000L
#define WS_MAXIMIZE 0x01000000L
#define WS_CAPTION 0x00C00000L
#define WS_BORDER 0x00800000L
#define WS_DLGFRAME 0x00400000L
#define WS_VSCROLL 0x00200000L
#define WS_HSCROLL 0x00100000L
#define WS_SYSMENU 0x00080000L
#define WS_THICKFRAME 0x00040000L
#define WS_GROUP 0x00020000L
#define WS_TABSTOP 0x00010000L
#define WS_MINIMIZEBOX 0x00020000L
#define WS_MAXIMIZEBOX 0x00010000L
#define WS_OVERLAPPEDWINDOW 0x00CF0000L
#define WS_POPUPWINDOW 0x80880000L

#define WS_EX_DLGMODALFRAME 0x00000001L
#define WS_EX_NOPARENTNOTIFY 0x00000004L
#define WS_EX_TOPMOST 0x00000008L
#define WS_EX_TRANSPARENT 0x00000020L
#define WS_EX_TOOLWINDOW 0x00000080L
#define WS_EX_CLIENTEDGE 0x00000200L

#define CW_USEDEFAULT ((int)0x80000000)

// Get/SetWindowLong(Ptr)A; 0 and up: the window's extra bytes.
#define GWL_WNDPROC (-4)
#define GWL_HINSTANCE (-6)
#define GWL_HWNDPARENT (-8)
#define GWL_STYLE (-16)
#define GWL_EXSTYLE (-20)
#define GWL_USERDATA (-21)
#define GWL_ID (-12)
#define GWLP_WNDPROC GWL_WNDPROC
#define GWLP_HINSTANCE GWL_HINSTANCE
#define GWLP_HWNDPARENT GWL_HWNDPARENT
#define GWLP_USERDATA GWL_USERDATA
#define GWLP_ID GWL_ID

// Get/SetClassLongA; 0 and up: the class's extra bytes.
#define GCL_MENUNAME (-8)
#define GCL_HBRBACKGROUND (-10)
#define GCL_HCURSOR (-12)
#define GCL_HICON (-14)
#define GCL_CBWNDEXTRA (-18)
#define GCL_CBCLSEXTRA (-20)
#define GCL_WNDPROC (-24)
#define GCL_STYLE (-26)
#define GCW_ATOM (-32)
#define GCL_HICONSM (-34)

// GetWindow
#define GW_HWNDFIRST 0
#define GW_HWNDLAST 1
#define GW_HWNDNEXT 2
#define GW_HWNDPREV 3
#define GW_OWNER 4
#define GW_CHILD 5

// SetWindowPos
#define HWND_TOP ((HWND)0)
#define HWND_BOTTOM ((HWND)1)
#define HWND_TOPMOST ((HWND)-1)
#define HWND_NOTOPMOST ((HWND)-2)
#define SWP_NOSIZE 0x0001
#define SWP_NOMOVE 0x0002
#define SWP_NOZORDER 0x0004
#define SWP_NOREDRAW 0x0008
#define SWP_NOACTIVATE 0x0010
#define SWP_FRAMECHANGED 0x0020
#define SWP_SHOWWINDOW 0x0040
#define SWP_HIDEWINDOW 0x0080
#define SWP_NOCOPYBITS 0x0100
#define SWP_NOOWNERZORDER 0x0200
#define SWP_NOSENDCHANGING 0x0400

// ShowWindow
#define SW_HIDE 0
#define SW_SHOWNORMAL 1
#define SW_NORMAL 1
#define SW_SHOWMINIMIZED 2
#define SW_SHOWMAXIMIZED 3
#define SW_MAXIMIZE 3
#define SW_SHOWNOACTIVATE 4
#define SW_SHOW 5
#define SW_MINIMIZE 6
#define SW_SHOWMINNOACTIVE 7
#define SW_SHOWNA 8
#define SW_RESTORE 9
#define SW_SHOWDEFAULT 10

// ChildWindowFromPointEx
#define CWP_ALL 0x0000
#define CWP_SKIPINVISIBLE 0x0001
#define CWP_SKIPDISABLED 0x0002
#define CWP_SKIPTRANSPARENT 0x0004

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

struct WNDCLASSEXA {
    UINT cbSize;  // sizeof(WNDCLASSEXA)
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
    HICON hIconSm;
};
typedef WNDCLASSEXA* LPWNDCLASSEXA;

// lParam of WM_NCCREATE and WM_CREATE.
struct CREATESTRUCTA {
    LPVOID lpCreateParams;
    HINSTANCE hInstance;
    HMENU hMenu;
    HWND hwndParent;
    int cy;
    int cx;
    int y;
    int x;
    LONG style;
    LPCSTR lpszName;
    LPCSTR lpszClass;
    DWORD dwExStyle;
};
typedef CREATESTRUCTA* LPCREATESTRUCTA;

// lParam of WM_GETMINMAXINFO.
struct MINMAXINFO {
    POINT ptReserved;
    POINT ptMaxSize;
    POINT ptMaxPosition;
    POINT ptMinTrackSize;
    POINT ptMaxTrackSize;
};

// lParam of WM_WINDOWPOSCHANGING / WM_WINDOWPOSCHANGED.
struct WINDOWPOS {
    HWND hwnd;
    HWND hwndInsertAfter;
    int x;
    int y;
    int cx;
    int cy;
    UINT flags;
};

// lParam of WM_NCCALCSIZE with wParam TRUE: rgrc[0] holds the new window
// rectangle and gets the new client rectangle.
struct NCCALCSIZE_PARAMS {
    RECT rgrc[3];
    WINDOWPOS* lppos;
};

extern "C" {

// ---- Classes ----------------------------------------------------------------
// The class's atom. 0 with ERROR_INVALID_PARAMETER for no class, no window
// procedure, a name that is empty or longer than 255 characters, negative
// extra bytes; ERROR_CLASS_ALREADY_EXISTS when the instance has a class of
// that name.
WINBASEAPI ATOM WINAPI RegisterClassA(const WNDCLASSA* lpWndClass);
WINBASEAPI ATOM WINAPI RegisterClassExA(const WNDCLASSEXA* lpWndClass);
// FALSE with ERROR_CLASS_DOES_NOT_EXIST when the instance has no such class,
// ERROR_CLASS_HAS_WINDOWS while windows of the class exist.
WINBASEAPI BOOL WINAPI UnregisterClassA(LPCSTR lpClassName, HINSTANCE hInstance);
// The class's description (the instance's own class, else a global one);
// FALSE with ERROR_CLASS_DOES_NOT_EXIST. The name is the caller's pointer.
WINBASEAPI BOOL WINAPI GetClassInfoA(HINSTANCE hInstance, LPCSTR lpClassName,
                                     LPWNDCLASSA lpWndClass);
WINBASEAPI BOOL WINAPI GetClassInfoExA(HINSTANCE hInstance, LPCSTR lpszClass, LPWNDCLASSEXA lpwcx);
// A class value (GCL_*) or 4 extra bytes at a byte offset; Set returns the
// value before. 0 with ERROR_INVALID_INDEX for an offset beyond the bytes.
WINBASEAPI DWORD WINAPI GetClassLongA(HWND hWnd, int nIndex);
WINBASEAPI DWORD WINAPI SetClassLongA(HWND hWnd, int nIndex, LONG dwNewLong);
WINBASEAPI ULONG_PTR WINAPI GetClassLongPtrA(HWND hWnd, int nIndex);
WINBASEAPI ULONG_PTR WINAPI SetClassLongPtrA(HWND hWnd, int nIndex, LONG_PTR dwNewLong);
// Copies the window's class name, cut to nMaxCount - 1 characters; the
// number copied. 0 with ERROR_INVALID_WINDOW_HANDLE / ERROR_INVALID_PARAMETER.
WINBASEAPI int WINAPI GetClassNameA(HWND hWnd, LPSTR lpClassName, int nMaxCount);

// ---- Creation and destruction -------------------------------------------------
// Sends, in order: WM_GETMINMAXINFO (top-level windows), WM_NCCREATE (FALSE
// fails the creation), WM_NCCALCSIZE, WM_CREATE (-1 fails it and destroys the
// window), WM_SIZE and WM_MOVE; then WM_PARENTNOTIFY to the parent chain of a
// child without WS_EX_NOPARENTNOTIFY; and with WS_VISIBLE shows it last as
// ShowWindow does: SW_SHOW, SW_SHOWMAXIMIZED for WS_MAXIMIZE,
// SW_SHOWMINIMIZED for WS_MINIMIZE, or for an overlapped window with X
// CW_USEDEFAULT the command in Y. CW_USEDEFAULT for an overlapped window cascades
// it (position) and gives it three quarters of the screen (size); 0 for
// others. NULL with ERROR_CANNOT_FIND_WND_CLASS, ERROR_INVALID_WINDOW_HANDLE
// for a parent that is no window, ERROR_TLW_WITH_WSCHILD for a child without
// a parent.
WINBASEAPI HWND WINAPI CreateWindowExA(DWORD dwExStyle, LPCSTR lpClassName, LPCSTR lpWindowName,
                                       DWORD dwStyle, int X, int Y, int nWidth, int nHeight,
                                       HWND hWndParent, HMENU hMenu, HINSTANCE hInstance,
                                       LPVOID lpParam);
// Destroys the window's owned windows first; hands activation, focus and
// capture on; sends WM_PARENTNOTIFY, WM_DESTROY to the window then to its
// children, WM_NCDESTROY to the children then to the window. A window
// destroyed inside one of its own procedure calls keeps its record until the
// outermost call returns; messages to it meanwhile are dropped.
WINBASEAPI BOOL WINAPI DestroyWindow(HWND hWnd);
WINBASEAPI BOOL WINAPI IsWindow(HWND hWnd);

// ---- Window data ------------------------------------------------------------
// GWL_* values or 4 (Ptr: 8) extra bytes at a byte offset; Set returns the
// value before. GWL_WNDPROC replaces the procedure (subclassing). 0 with
// ERROR_INVALID_INDEX beyond the extra bytes.
WINBASEAPI LONG WINAPI GetWindowLongA(HWND hWnd, int nIndex);
WINBASEAPI LONG WINAPI SetWindowLongA(HWND hWnd, int nIndex, LONG dwNewLong);
WINBASEAPI LONG_PTR WINAPI GetWindowLongPtrA(HWND hWnd, int nIndex);
WINBASEAPI LONG_PTR WINAPI SetWindowLongPtrA(HWND hWnd, int nIndex, LONG_PTR dwNewLong);
WINBASEAPI WORD WINAPI GetWindowWord(HWND hWnd, int nIndex);
WINBASEAPI WORD WINAPI SetWindowWord(HWND hWnd, int nIndex, WORD wNewWord);
// Through WM_GETTEXT / WM_SETTEXT / WM_GETTEXTLENGTH (DefWindowProcA keeps
// the text).
WINBASEAPI int WINAPI GetWindowTextA(HWND hWnd, LPSTR lpString, int nMaxCount);
WINBASEAPI BOOL WINAPI SetWindowTextA(HWND hWnd, LPCSTR lpString);
WINBASEAPI int WINAPI GetWindowTextLengthA(HWND hWnd);
// Properties by name or atom (MAKEINTATOM); a name is the same property as
// its global atom.
WINBASEAPI BOOL WINAPI SetPropA(HWND hWnd, LPCSTR lpString, HANDLE hData);
WINBASEAPI HANDLE WINAPI GetPropA(HWND hWnd, LPCSTR lpString);
WINBASEAPI HANDLE WINAPI RemovePropA(HWND hWnd, LPCSTR lpString);
// -1 when there are none, else the last callback's answer.
WINBASEAPI int WINAPI EnumPropsA(HWND hWnd, PROPENUMPROCA lpEnumFunc);
WINBASEAPI int WINAPI GetDlgCtrlID(HWND hWnd);
WINBASEAPI HWND WINAPI GetDlgItem(HWND hDlg, int nIDDlgItem);

// The default handling: WM_NCCREATE keeps the title; WM_NCCALCSIZE leaves
// the client area inside the style's frame; WM_NCHITTEST names the frame's
// part (HT_ codes, win/frames.h); WM_NCPAINT draws the frame, WM_NCACTIVATE
// its caption active or not; WM_ERASEBKGND fills with the class brush;
// WM_PAINT validates; WM_NCLBUTTONDOWN and WM_NCLBUTTONDBLCLK move, size,
// maximise or press the caption buttons through WM_SYSCOMMAND (SC_MOVE,
// SC_SIZE, SC_MINIMIZE, SC_MAXIMIZE, SC_RESTORE, SC_CLOSE);
// WM_GETTEXT/WM_SETTEXT/WM_GETTEXTLENGTH; WM_CLOSE destroys the window;
// WM_WINDOWPOSCHANGED sends WM_SIZE and WM_MOVE; WM_ACTIVATE sets the focus
// to the window; WM_MOUSEACTIVATE and WM_SETCURSOR ask the parent first
// (WM_SETCURSOR then sets the class cursor in the client area, else the
// arrow); WM_MOUSEWHEEL goes to the parent; WM_CANCELMODE releases the
// capture; 0 for everything else.
WINBASEAPI LRESULT WINAPI DefWindowProcA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam);

// ---- The tree ---------------------------------------------------------------
// Children are kept in z-order, top first; top-level windows too, topmost
// ones first and owned windows above their owner.
WINBASEAPI HWND WINAPI GetDesktopWindow(void);
// A child's parent, a WS_POPUP window's owner; NULL otherwise.
WINBASEAPI HWND WINAPI GetParent(HWND hWnd);
WINBASEAPI HWND WINAPI SetParent(HWND hWndChild, HWND hWndNewParent);
WINBASEAPI HWND WINAPI GetWindow(HWND hWnd, UINT uCmd);
WINBASEAPI HWND WINAPI GetTopWindow(HWND hWnd);
WINBASEAPI BOOL WINAPI IsChild(HWND hWndParent, HWND hWnd);
// Top-level windows in z-order; the list is taken before the first call, so
// the callback may create and destroy windows. TRUE when every call did.
WINBASEAPI BOOL WINAPI EnumWindows(WNDENUMPROC lpEnumFunc, LPARAM lParam);
// Every descendant, each child followed by its own descendants.
WINBASEAPI BOOL WINAPI EnumChildWindows(HWND hWndParent, WNDENUMPROC lpEnumFunc, LPARAM lParam);
// By class and title (NULL matches any; titles exactly, classes without
// regard to case), within this process.
WINBASEAPI HWND WINAPI FindWindowA(LPCSTR lpClassName, LPCSTR lpWindowName);
WINBASEAPI HWND WINAPI FindWindowExA(HWND hWndParent, HWND hWndChildAfter, LPCSTR lpszClass,
                                     LPCSTR lpszWindow);

// ---- Geometry ---------------------------------------------------------------
WINBASEAPI BOOL WINAPI GetWindowRect(HWND hWnd, LPRECT lpRect);  // screen
WINBASEAPI BOOL WINAPI GetClientRect(HWND hWnd, LPRECT lpRect);  // 0,0 at the client origin
WINBASEAPI BOOL WINAPI ClientToScreen(HWND hWnd, LPPOINT lpPoint);
WINBASEAPI BOOL WINAPI ScreenToClient(HWND hWnd, LPPOINT lpPoint);
WINBASEAPI int WINAPI MapWindowPoints(HWND hWndFrom, HWND hWndTo, LPPOINT lpPoints, UINT cPoints);
// The deepest visible, enabled window at a screen point (a disabled child
// gives its parent; NULL over a disabled top-level window or nothing).
WINBASEAPI HWND WINAPI WindowFromPoint(POINT Point);
// The child at a client point of the parent (the parent itself when no child
// holds it; NULL outside the parent).
WINBASEAPI HWND WINAPI ChildWindowFromPoint(HWND hWndParent, POINT Point);
WINBASEAPI HWND WINAPI ChildWindowFromPointEx(HWND hwnd, POINT pt, UINT flags);

// ---- Position, visibility, z-order -------------------------------------------
// WM_WINDOWPOSCHANGING (which may change the request), WM_NCCALCSIZE when
// moved or sized, the change, activation of a shown top-level window unless
// SWP_NOACTIVATE, WM_WINDOWPOSCHANGED.
WINBASEAPI BOOL WINAPI SetWindowPos(HWND hWnd, HWND hWndInsertAfter, int X, int Y, int cx, int cy,
                                    UINT uFlags);
WINBASEAPI BOOL WINAPI MoveWindow(HWND hWnd, int X, int Y, int nWidth, int nHeight, BOOL bRepaint);
// WM_SHOWWINDOW then SetWindowPos; whether the window was visible before.
WINBASEAPI BOOL WINAPI ShowWindow(HWND hWnd, int nCmdShow);
WINBASEAPI BOOL WINAPI BringWindowToTop(HWND hWnd);
// WM_CANCELMODE and WM_ENABLE(FALSE) when disabling (the focus and capture
// leave it), WM_ENABLE(TRUE) when enabling; whether it was disabled before.
WINBASEAPI BOOL WINAPI EnableWindow(HWND hWnd, BOOL bEnable);
// Visible: it and every ancestor have WS_VISIBLE.
WINBASEAPI BOOL WINAPI IsWindowVisible(HWND hWnd);
WINBASEAPI BOOL WINAPI IsWindowEnabled(HWND hWnd);
WINBASEAPI BOOL WINAPI IsIconic(HWND hWnd);
WINBASEAPI BOOL WINAPI IsZoomed(HWND hWnd);

// ---- Focus, activation, capture ------------------------------------------------
// WM_KILLFOCUS to the old window naming the new, then WM_SETFOCUS to the new
// naming the old; activates the new window's top-level window first. Returns
// the window that had the focus.
WINBASEAPI HWND WINAPI SetFocus(HWND hWnd);
WINBASEAPI HWND WINAPI GetFocus(void);
// The old active window: WM_NCACTIVATE(FALSE), WM_ACTIVATE(WA_INACTIVE); when
// the application had no active window, WM_ACTIVATEAPP(TRUE) to its
// top-level windows; the new one is brought to the top and gets
// WM_NCACTIVATE(TRUE) and WM_ACTIVATE(WA_ACTIVE). One application: the
// foreground window is the active window.
WINBASEAPI HWND WINAPI SetActiveWindow(HWND hWnd);
WINBASEAPI HWND WINAPI GetActiveWindow(void);
WINBASEAPI BOOL WINAPI SetForegroundWindow(HWND hWnd);
WINBASEAPI HWND WINAPI GetForegroundWindow(void);
// Mouse input goes to the capturing window wherever the cursor is. The
// window losing the capture gets WM_CAPTURECHANGED naming the new one.
WINBASEAPI HWND WINAPI SetCapture(HWND hWnd);
WINBASEAPI BOOL WINAPI ReleaseCapture(void);
WINBASEAPI HWND WINAPI GetCapture(void);

// ---- Cursor -----------------------------------------------------------------
// The cursor's shape; the previous one. ShowCursor moves the display count
// (shown while >= 0) and returns it. ClipCursor(NULL) frees the cursor.
WINBASEAPI HCURSOR WINAPI SetCursor(HCURSOR hCursor);
WINBASEAPI HCURSOR WINAPI GetCursor(void);
WINBASEAPI int WINAPI ShowCursor(BOOL bShow);
WINBASEAPI BOOL WINAPI ClipCursor(const RECT* lpRect);
WINBASEAPI BOOL WINAPI GetClipCursor(LPRECT lpRect);

// ---- Caret ------------------------------------------------------------------
// One caret per thread, hidden when created (hide count 1); ShowCaret lowers
// the hide count, HideCaret raises it; it blinks while the count is 0, its
// phase turning every caret-blink time of the clock.
WINBASEAPI BOOL WINAPI CreateCaret(HWND hWnd, HANDLE hBitmap, int nWidth, int nHeight);
WINBASEAPI BOOL WINAPI DestroyCaret(void);
WINBASEAPI BOOL WINAPI ShowCaret(HWND hWnd);
WINBASEAPI BOOL WINAPI HideCaret(HWND hWnd);
WINBASEAPI BOOL WINAPI SetCaretPos(int X, int Y);
WINBASEAPI BOOL WINAPI GetCaretPos(LPPOINT lpPoint);

}  // extern "C"
