// Painting windows: update regions, WM_PAINT and BeginPaint/EndPaint, the
// DCs of windows and scrolling.
//
// Each window has an update region in its client coordinates; invalidating
// adds to it (limited to the client area), validating removes from it. A
// thread's GetMessageA/PeekMessageA return WM_PAINT for a window of the
// thread with a non-empty update region (or an internal paint request)
// after posted messages and input and before WM_TIMER; the message stays
// until the region is validated (BeginPaint does it, DefWindowProcA's
// WM_PAINT calls BeginPaint and EndPaint).
//
// A window DC's origin is the client area's top-left corner (GetDC) or the
// window's (GetWindowDC); its device clip is the window's visible region:
// its area within its ancestors' client areas, less the siblings above it
// when it has WS_CLIPSIBLINGS, less its children when it has
// WS_CLIPCHILDREN. Both follow the window while the DC is held. A DC of a
// CS_OWNDC window, or of a CS_CLASSDC class, keeps its state between
// ReleaseDC and GetDC; other DCs come fresh each time.
#pragma once

#include "win/gdi.h"
#include "win/messages.h"
#include "win/user.h"

#define WM_ERASEBKGND 0x0014
#define WM_SYSCOLORCHANGE 0x0015
#define WM_NCPAINT 0x0085

#define CS_CLASSDC 0x0040
#define CS_PARENTDC 0x0080

// GetDCEx
#define DCX_WINDOW 0x00000001L
#define DCX_CACHE 0x00000002L
#define DCX_NORESETATTRS 0x00000004L
#define DCX_CLIPCHILDREN 0x00000008L
#define DCX_CLIPSIBLINGS 0x00000010L
#define DCX_PARENTCLIP 0x00000020L
#define DCX_EXCLUDERGN 0x00000040L
#define DCX_INTERSECTRGN 0x00000080L
#define DCX_LOCKWINDOWUPDATE 0x00000400L
#define DCX_VALIDATE 0x00200000L

// RedrawWindow
#define RDW_INVALIDATE 0x0001
#define RDW_INTERNALPAINT 0x0002
#define RDW_ERASE 0x0004
#define RDW_VALIDATE 0x0008
#define RDW_NOINTERNALPAINT 0x0010
#define RDW_NOERASE 0x0020
#define RDW_NOCHILDREN 0x0040
#define RDW_ALLCHILDREN 0x0080
#define RDW_UPDATENOW 0x0100
#define RDW_ERASENOW 0x0200
#define RDW_FRAME 0x0400
#define RDW_NOFRAME 0x0800

// ScrollWindowEx
#define SW_SCROLLCHILDREN 0x0001
#define SW_INVALIDATE 0x0002
#define SW_ERASE 0x0004

extern "C" {

typedef struct tagPAINTSTRUCT {
    HDC hdc;
    BOOL fErase;  // the background still needs erasing (WM_ERASEBKGND returned 0)
    RECT rcPaint;
    BOOL fRestore;
    BOOL fIncUpdate;
    BYTE rgbReserved[32];
} PAINTSTRUCT, *LPPAINTSTRUCT;

// Update regions. A NULL window for InvalidateRect/InvalidateRgn/
// ValidateRect/ValidateRgn means every top-level window (and what it holds).
WINBASEAPI BOOL WINAPI InvalidateRect(HWND hWnd, const RECT* lpRect, BOOL bErase);
WINBASEAPI BOOL WINAPI InvalidateRgn(HWND hWnd, HRGN hRgn, BOOL bErase);
WINBASEAPI BOOL WINAPI ValidateRect(HWND hWnd, const RECT* lpRect);
WINBASEAPI BOOL WINAPI ValidateRgn(HWND hWnd, HRGN hRgn);
// The update region's bounds (empty when none); bErase sends WM_ERASEBKGND
// first when erasing is pending. Non-zero when there is something to paint.
WINBASEAPI BOOL WINAPI GetUpdateRect(HWND hWnd, LPRECT lpRect, BOOL bErase);
// Copies the update region into hRgn: NULLREGION, SIMPLEREGION or
// COMPLEXREGION, ERROR for a bad handle.
WINBASEAPI int WINAPI GetUpdateRgn(HWND hWnd, HRGN hRgn, BOOL bErase);
// Sends WM_PAINT now when the update region is not empty.
WINBASEAPI BOOL WINAPI UpdateWindow(HWND hWnd);
// lprcUpdate and hrgnUpdate (client coordinates) name the area, both NULL
// the whole window; RDW_ flags above.
WINBASEAPI BOOL WINAPI RedrawWindow(HWND hWnd, const RECT* lprcUpdate, HRGN hrgnUpdate, UINT flags);

// Sends WM_NCPAINT when the frame is invalid and WM_ERASEBKGND when
// erasing is pending, hides the caret, validates the update region and
// returns a DC clipped to it.
WINBASEAPI HDC WINAPI BeginPaint(HWND hWnd, LPPAINTSTRUCT lpPaint);
WINBASEAPI BOOL WINAPI EndPaint(HWND hWnd, const PAINTSTRUCT* lpPaint);

// Window DCs (GetDC and ReleaseDC in win/gdi.h; GetDC(NULL) is the
// screen's). GetDCEx: hrgnClip with
// DCX_INTERSECTRGN or DCX_EXCLUDERGN (client coordinates) limits the clip;
// the DC takes the region's handle over.
WINBASEAPI HDC WINAPI GetDCEx(HWND hWnd, HRGN hrgnClip, DWORD flags);
WINBASEAPI HDC WINAPI GetWindowDC(HWND hWnd);

// Scrolling. The pixels of prcScroll (or the client area), clipped to
// prcClip, move by (dx, dy); what they uncover is invalidated (SW_INVALIDATE,
// SW_ERASE) and handed out. SIMPLEREGION/COMPLEXREGION/NULLREGION, ERROR.
WINBASEAPI int WINAPI ScrollWindowEx(HWND hWnd, int dx, int dy, const RECT* prcScroll,
                                     const RECT* prcClip, HRGN hrgnUpdate, LPRECT prcUpdate,
                                     UINT flags);
WINBASEAPI BOOL WINAPI ScrollWindow(HWND hWnd, int XAmount, int YAmount, const RECT* lpRect,
                                    const RECT* lpClipRect);
// The same on a DC's pixels, in its logical units; the uncovered part
// (within the DC's visible area) is handed out, nothing is invalidated.
WINBASEAPI BOOL WINAPI ScrollDC(HDC hDC, int dx, int dy, const RECT* lprcScroll,
                                const RECT* lprcClip, HRGN hrgnUpdate, LPRECT lprcUpdate);

}  // extern "C"
