// The window glue: document windows in the MDI client, the front-window
// finders, invalidation on CurrentPort, the mouse, floating palettes, the
// last modeless dialog, and the flush of pending invalidations into the
// window system.
//
// Window kinds (the record's windowKind): 2 dialog, 8 document window,
// 9 floating palette, 10 pop-up list window.
//
// Thread: the program's main thread only.
#pragma once

#include <cstdint>

#include "toolbox/grafport.h"
#include "toolbox/types.h"
#include "toolbox/window_records.h"
#include "win/types.h"

enum : int16_t {
    kDialogWindowKind = 2,
    kFloatingWindowKind = 9,
    kPopupListWindowKind = 10,
};

// The style of floating palettes: popup, caption, system menu, visible;
// and on Windows 4 and later a tool window with a raised edge.
constexpr DWORD kFloatingWindowStyle = 0x90C80000;
constexpr DWORD kFloatingWindowExStyle = 0x180;

// Start-up: the document window class (length-prefixed) and the toolbox's
// window calls; no frame, MDI client or active document window yet.
void InitWindows(const uint8_t* className);
// A document window in the MDI client, made the current port. The title is
// length-prefixed (a copy is passed). Null when it cannot be made.
WindowPtr NewWindow(void* storage, const Rect* bounds, const uint8_t* title, bool visible,
                    int16_t procedureId, WindowPtr behind, bool closeBox, int32_t refCon);
WindowPtr FrontWindow();
WindowPtr FrontWindowFocus(bool acceptMinimised);
WindowPtr GetWindowList();
// On CurrentPort, a window's port.
void InvalRect(const Rect* rect);
void InvalRgn(HRGN region);
void ValidRect(const Rect* rect);
HRGN GetVisRgn(GrafPtr port);
// In CurrentPort's local coordinates.
void GetMouse(Point* point);
bool StillDown();
bool WaitMouseUp();
// A window record made visible, brought to the top and activated; null
// does nothing.
void SelectWindow(GrafPtr port);

// From start through the window list: the first window shown (any with
// includeHidden) that is a document window when kind is 8, else whose kind
// differs from kind and is no palette or pop-up list. Null when none.
WindowPtr FindWindowOfKind(WindowPtr start, bool includeHidden, int16_t kind);
WindowPtr FrontNonFloatingFocus();
WindowPtr FrontNonFloatingWindow();
WindowPtr FrontDocumentWindow();
WindowPtr FirstNonDialogWindow();

// Every shown document window's pending invalidations (its port's update
// region, screen coordinates) handed to the window system without erasing;
// the region emptied and the invalidated flag cleared.
void FlushPendingInvalidations();

// A floating palette owned by the frame window, made the current port.
// Null when the record or the window cannot be made (nothing is left).
WindowPtr NewFloatingWindow(const Rect* bounds, const uint8_t* title);
// Its window destroyed, its port closed and its record freed.
void DisposeFloatingWindow(WindowPtr window);

// The modeless dialog made last and not yet destroyed.
HWND TrackedModelessDialog();
// WM_INITDIALOG remembers the dialog (and answers it), WM_DESTROY forgets
// it, WM_ACTIVATEAPP with a non-zero flag puts the frame on top without
// activating it; other messages nothing.
HWND TrackModelessDialog(HWND dialog, UINT message, WPARAM flag);

// Tests: no tracked dialog.
void ResetWindowCallsForTest();
