// Document windows in the Macintosh window model, over MDI children: a
// window pointer is a port pointer (the record begins with its port), the
// record keeps a visible flag and a reference constant, and invalidated
// areas are kept in the port's update region in screen coordinates, so that
// they survive a change of the port's origin and follow the window when it
// moves. The front window and the window list come from the MDI client.
//
// A record is bound to its window through the port's "thePort" property
// when the class's window procedure (the main program's) opens the port on
// WM_CREATE: it stores the window handle in port.window and calls
// ML_OpenPort before the creation returns. The window itself is destroyed
// by the main program.
//
// Coordinates: rectangles and regions given to the update calls are in the
// port's local coordinates; points of ML_FindWindow are screen points.
//
// Thread: the program's main thread only.
#pragma once

#include <cstdint>

#include "toolbox/grafport.h"
#include "toolbox/types.h"
#include "win/types.h"

// Fields in the order of the stored model; pointers and handles in the port
// have this build's width.
struct WindowRecord {
    GrafPort port;         // port.window: the window handle (the class's procedure)
    int16_t windowKind;    // 8 for windows made by ML_NewWindow
    uint8_t visible;       // 1 while shown through these calls
    uint8_t reserved;      //
    int32_t refCon;        // the caller's value
    Point originPosition;  // screen position of the local origin at the last ML_MoveUpdateRgn
};
typedef WindowRecord* WindowPtr;

enum : int16_t { kDocumentWindowKind = 8 };
// `behind` of ML_NewWindow: in front of every window (activated).
#define kFrontmostWindow (reinterpret_cast<WindowPtr>(-1))

// ---- Making and closing ---------------------------------------------------------
// Makes the record (in `storage`, or in new memory from MemNewPtr when
// storage is null) and its MDI child of `className` in the MDI client:
// at the bounds' top-left and of the bounds' size; an invisible window is
// made at (-30000, -30000), sent to the bottom and hidden, then placed
// without activation. On Windows 4 and later the child is made directly
// (WS_EX_MDICHILD | WS_EX_CLIENTEDGE, the record as creation parameter);
// under Win32s through WM_MDICREATE (the record as the block's lParam).
// `behind` kFrontmostWindow activates the window; 0 or a record leaves
// the z-order its creation gave it. Without a close box the system menu
// loses Close and its separator; kind code 2 clears the dialog-frame and
// thick-frame style bits. The title is length-prefixed, Macintosh set.
// Null when no storage was given and memory is short, or when the window
// cannot be made (a record of new memory is then freed).
QXTOOLS_API WindowPtr ML_NewWindow(HINSTANCE instance, LPCSTR className, void* storage,
                                   const Rect* bounds, HWND mdiClient, ConstStr255Param title,
                                   Boolean visible, Boolean closeBox, int16_t kindCode,
                                   WindowPtr behind, int32_t refCon);
// Closes the port; the window and the record's storage stay.
QXTOOLS_API void M_CloseWindow(WindowPtr window);
// Closes the port and frees the record (made by ML_NewWindow in new memory).
QXTOOLS_API void DisposeWindow(WindowPtr window);

// ---- Titles (length-prefixed, Macintosh character set) ---------------------------
// At most 254 characters of the window text.
QXTOOLS_API void GetWTitle(WindowPtr window, Str255 title);
QXTOOLS_API void SetWTitle(WindowPtr window, ConstStr255Param title);

// ---- Showing, ordering, placing -------------------------------------------------------
// WM_MDIACTIVATE to the window with its own handle.
QXTOOLS_API void SelectWindow(WindowPtr window);
// When the visible flag is clear: shown without activation and without
// changing place, size or z-order; the flag is set.
QXTOOLS_API void M_ShowWindow(WindowPtr window);
// Hidden by the ordinary hide (which may activate another window); the
// flag is cleared.
QXTOOLS_API void HideWindow(WindowPtr window);
// As M_ShowWindow, or hidden without activating anything; only when the
// flag changes.
QXTOOLS_API void ShowHide(WindowPtr window, Boolean show);
// WM_NCACTIVATE with the flag.
QXTOOLS_API void HiliteWindow(WindowPtr window, Boolean on);
// Behind the given window, or at the bottom for null; not moved or sized.
QXTOOLS_API void SendBehind(WindowPtr window, WindowPtr behind);
// The client area starts at (h, v) of the parent (the frame and caption
// taken from the system metrics), without sizing, reordering or activating;
// then SelectWindow when bringToFront is set and frontWindow is not this
// window's handle.
QXTOOLS_API void ML_MoveWindow(HWND frontWindow, WindowPtr window, int16_t h, int16_t v,
                               Boolean bringToFront);
// The outer size becomes the client size given plus the frame (twice) and
// the caption; `update` is not used.
QXTOOLS_API void SizeWindow(WindowPtr window, int16_t width, int16_t height, Boolean update);
// Maximises, whatever the part asked for.
QXTOOLS_API void ZoomWindow(WindowPtr window, int16_t part, Boolean front);

// ---- The window list ------------------------------------------------------------------------
// Walks start at the client's active child and follow the next siblings,
// passing over owned windows and windows without a record.
// The first visible window that is not minimised; null when none.
QXTOOLS_API WindowPtr ML_FrontWindow(HWND mdiClient);
// The first window, visible or not; a minimised window met first gives
// null unless acceptMinimised is set.
QXTOOLS_API WindowPtr ML_FrontWindowFocus(HWND mdiClient, Boolean acceptMinimised);
// The first window of all.
QXTOOLS_API WindowPtr ML_LMGetWindowList(HWND mdiClient);
// The next sibling's record (no owner, with a record, visible or not);
// null at the end of the chain.
QXTOOLS_API WindowPtr GetNextWindowPtr(WindowPtr window);
// The record of the window under the screen point; null for the MDI client
// itself or a window without a record. Always returns 0.
QXTOOLS_API int16_t ML_FindWindow(HWND mdiClient, Point point, WindowPtr* window);
// The record bound to the handle; null for a null handle or none bound.
QXTOOLS_API WindowPtr GetWindowPtr(HWND window);
QXTOOLS_API void SetWRefCon(WindowPtr window, int32_t value);
// 0 for a null window.
QXTOOLS_API int32_t GetWRefCon(WindowPtr window);

// ---- Update regions -------------------------------------------------------------------------
// Invalidation (only while the visible flag is set): the area, in local
// coordinates, joins the update region (screen coordinates); the whole
// region is handed to the window's system update area (client device
// coordinates, not erased) and the port's invalidated flag is set.
QXTOOLS_API void ML_InvalRect(WindowPtr window, const Rect* rect);
QXTOOLS_API void ML_InvalRgn(WindowPtr window, HRGN region);
// Validation (only while the visible flag is set): the area leaves the
// update region and the system update area.
QXTOOLS_API void ML_ValidRect(WindowPtr window, const Rect* rect);
QXTOOLS_API void ML_ValidRgn(WindowPtr window, HRGN region);
// The update bracket: between the two, the port's visible region is what
// needed drawing within the client area, so drawing reaches nothing else.
// BeginUpdate empties the update region and validates the whole window;
// it clears the invalidated flag when the system's update area differs from
// the update region (something else invalidated the window).
QXTOOLS_API void BeginUpdate(WindowPtr window);
// The visible region becomes the whole client area again.
QXTOOLS_API void EndUpdate(WindowPtr window);
// After the window moved: the update region follows the local origin's new
// screen position, which the record keeps.
QXTOOLS_API void ML_MoveUpdateRgn(WindowPtr window);
// A new region of the client area (client device coordinates; empty when
// the window is gone); the caller disposes it.
QXTOOLS_API HRGN ML_GetVisRgn(WindowPtr window);
// Installs the clip-to-client operation the update bracket uses.
QXTOOLS_API void ML_InitWindows(void);
