// Window records over MDI children: making and closing them, titles,
// showing, ordering, placing and sizing.
#include "toolbox/window_records.h"

#include <cstring>

#include "core/library_state.h"
#include "toolbox/intl_text.h"
#include "toolbox/memory.h"
#include "toolbox/ports.h"
#include "ui/window_internal.h"
#include "win/frames.h"
#include "win/mdi.h"
#include "win/windows.h"

namespace {

// This place lies outside the client area, so a window made without the visible flag stays out of
// sight until PlaceHidden gives it its bounds.
constexpr int kHiddenPlace = -30000;  // where an invisible window is made
constexpr DWORD kClipChildren = 0x02000000;
constexpr DWORD kVisible = 0x10000000;
constexpr DWORD kClientEdge = 0x00000200;
constexpr DWORD kNoFrameBits = 0xFFBBFFFF;  // clears WS_DLGFRAME and WS_THICKFRAME
// Used for two deletions in a row: once the separator at 5 is gone, Close moves up from 6 to 5.
constexpr UINT kCloseAndSeparator = 5;      // system menu position of the separator before Close

// Length-prefixed Macintosh text to a zero-terminated Windows ANSI string.
void AnsiTitle(ConstStr255Param title, char (&out)[256]) {
    // The length byte is at most 255, so the text and its terminator fill 256 bytes at the most. A
    // null title gives an empty string.
    const size_t length = title ? title[0] : 0;
    if (length) std::memcpy(out, title + 1, length);
    out[length] = 0;
    MapText(reinterpret_cast<unsigned char*>(out), int32_t(length), kMapMacToWin, 0);
}

// The record reaches the window procedure by a different route in each branch. Made directly, it
// is lpCreateParams itself; through the MDI client, lpCreateParams points to the request, whose
// lParam holds the record. A document class must test the same version flag to find it.
HWND MakeChild(HINSTANCE instance, LPCSTR className, const char* title, POINT at, SIZE size,
               HWND client, DWORD style, WindowPtr record) {
    if (qxtools::Library().version4OrLater)
        return CreateWindowExA(WS_EX_MDICHILD | kClientEdge, className, title, style, at.x, at.y,
                               size.cx, size.cy, client, nullptr, instance, record);
    // The request has no field for extended styles, so these children lack the client edge. It can
    // live on the stack because SendMessageA returns after the window is made.
    MDICREATESTRUCTA request{className, title, instance,
                             at.x,      at.y,  size.cx,
                             size.cy,   style, reinterpret_cast<LPARAM>(record)};
    return reinterpret_cast<HWND>(
        SendMessageA(client, WM_MDICREATE, 0, reinterpret_cast<LPARAM>(&request)));
}

// Hiding comes before the move, so the window cannot flash up at its real bounds. Neither call
// activates it.
void PlaceHidden(HWND w, const Rect& bounds) {
    SetWindowPos(w, HWND_BOTTOM, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_HIDEWINDOW | SWP_NOACTIVATE);
    SetWindowPos(w, nullptr, bounds.left, bounds.top, bounds.right - bounds.left,
                 bounds.bottom - bounds.top, SWP_NOZORDER | SWP_NOACTIVATE);
}

void ShowQuietly(HWND w) {
    SetWindowPos(w, nullptr, 0, 0, 0, 0,
                 SWP_SHOWWINDOW | SWP_NOACTIVATE | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER);
}

}  // namespace

QXTOOLS_API WindowPtr ML_NewWindow(HINSTANCE instance, LPCSTR className, void* storage,
                                   const Rect* bounds, HWND mdiClient, ConstStr255Param title,
                                   Boolean visible, Boolean closeBox, int16_t kindCode,
                                   WindowPtr behind, int32_t refCon) {
    auto* record = static_cast<WindowPtr>(storage);
    if (!record) {
        Ptr block = nullptr;
        if (MemNewPtr(&block, sizeof(WindowRecord), 1) != 0 || !block) return nullptr;
        record = reinterpret_cast<WindowPtr>(block);
    }
    // Cleared and filled before MakeChild, because the window procedure already writes port.window
    // and opens the port during creation; clearing later would wipe that out.
    std::memset(record, 0, sizeof *record);
    record->windowKind = kDocumentWindowKind;
    record->refCon = refCon;
    record->visible = visible ? 1 : 0;
    char text[256];
    AnsiTitle(title, text);
    const POINT at = visible ? POINT{bounds->left, bounds->top} : POINT{kHiddenPlace, kHiddenPlace};
    // Measured from the creation point, so this is the final size for a visible window alone: {10,
    // 12, 210, 160} gives 200 by 148. PlaceHidden sets a hidden window's size from the bounds
    // themselves.
    const SIZE size{bounds->right - at.x, bounds->bottom - at.y};
    const DWORD style = visible ? kVisible | kClipChildren : kClipChildren;
    HWND w = MakeChild(instance, className, text, at, size, mdiClient, style, record);
    if (!w) {
        // Storage passed in stays the caller's; a block allocated here is released.
        if (!storage) MemDisposePtr(reinterpret_cast<Ptr>(record));
        return nullptr;
    }
    // Must come before the origin is recorded below, which would otherwise be that of the hidden
    // place.
    if (!visible) PlaceHidden(w, *bounds);
    // The update region follows the window from here on; without this the
    // first ML_MoveUpdateRgn would move it by the window's whole distance
    // from the screen's corner.
    if (record->port.window == w) record->originPosition = toolbox_windows::OriginOnScreen(record);
    if (visible && behind == kFrontmostWindow) SelectWindow(record);
    if (!closeBox) {
        // With FALSE the window gets its own copy of the system menu, so other windows keep their
        // Close item.
        HMENU system = GetSystemMenu(w, FALSE);
        DeleteMenu(system, kCloseAndSeparator, MF_BYPOSITION);
        DeleteMenu(system, kCloseAndSeparator, MF_BYPOSITION);
    }
    if (kindCode == 2)
        SetWindowLongA(w, GWL_STYLE, LONG(DWORD(GetWindowLongA(w, GWL_STYLE)) & kNoFrameBits));
    return record;
}

// Closes the port but keeps the record's memory, as suits a record in the caller's own storage.
QXTOOLS_API void M_CloseWindow(WindowPtr window) {
    if (window) ClosePort(&window->port);
}

// The port is part of the record, so it is closed before the memory goes. The record must be a
// block that MemDisposePtr can release.
QXTOOLS_API void DisposeWindow(WindowPtr window) {
    if (!window) return;
    ClosePort(&window->port);
    MemDisposePtr(reinterpret_cast<Ptr>(window));
}

QXTOOLS_API void GetWTitle(WindowPtr window, Str255 title) {
    // Room for 254 characters and the terminator, so the count fits the length byte: a title of
    // 300 is cut to 254.
    char text[255];
    const int length = GetWindowTextA(toolbox_windows::Hwnd(window), text, sizeof text);
    title[0] = uint8_t(length > 0 ? length : 0);
    std::memcpy(title + 1, text, title[0]);
    MapText(title + 1, title[0], kMapWinToMac, 0);
}

QXTOOLS_API void SetWTitle(WindowPtr window, ConstStr255Param title) {
    char text[256];
    AnsiTitle(title, text);
    SetWindowTextA(toolbox_windows::Hwnd(window), text);
}

// The activation message goes to the MDI client, which is what activates a
// child: the child alone would only be told.
QXTOOLS_API void SelectWindow(WindowPtr window) {
    HWND w = toolbox_windows::Hwnd(window);
    if (w) SendMessageA(GetParent(w), WM_MDIACTIVATE, reinterpret_cast<WPARAM>(w), 0);
}

// Goes by the record's flag, not the window's state. Setting the flag also lets ML_InvalRect and
// ML_FrontWindow take account of the window again.
QXTOOLS_API void M_ShowWindow(WindowPtr window) {
    if (!window || window->visible) return;
    ShowQuietly(window->port.window);
    window->visible = 1;
}

// Unlike ShowHide, this uses SW_HIDE, which may pass activation to another window, and it runs
// even if the flag is already clear.
QXTOOLS_API void HideWindow(WindowPtr window) {
    if (!window) return;
    ShowWindow(window->port.window, SW_HIDE);
    window->visible = 0;
}

QXTOOLS_API void ShowHide(WindowPtr window, Boolean show) {
    // Both sides become bool first, so any nonzero show value matches a set flag.
    if (!window || bool(window->visible) == bool(show)) return;
    if (show) {
        M_ShowWindow(window);
        return;
    }
    SetWindowPos(window->port.window, nullptr, 0, 0, 0, 0,
                 SWP_HIDEWINDOW | SWP_NOACTIVATE | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER);
    window->visible = 0;
}

// Redraws the caption as active or inactive; the MDI client's active child stays the same.
QXTOOLS_API void HiliteWindow(WindowPtr window, Boolean on) {
    if (window) SendMessageA(window->port.window, WM_NCACTIVATE, on ? TRUE : FALSE, 0);
}

QXTOOLS_API void SendBehind(WindowPtr window, WindowPtr behind) {
    if (!window) return;
    // A null behind sends the window to the bottom of its siblings.
    HWND after = behind ? behind->port.window : HWND_BOTTOM;
    SetWindowPos(window->port.window, after, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

// The point given is for the inside of the frame, so border and caption are subtracted. With a
// border of 4 and a caption of 19, (100, 120) puts the outer corner at (96, 97).
QXTOOLS_API void ML_MoveWindow(HWND frontWindow, WindowPtr window, int16_t h, int16_t v,
                               Boolean bringToFront) {
    if (!window) return;
    HWND w = window->port.window;
    const int frameH = GetSystemMetrics(SM_CXFRAME), frameV = GetSystemMetrics(SM_CYFRAME);
    SetWindowPos(w, nullptr, h - frameH, v - GetSystemMetrics(SM_CYCAPTION) - frameV, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    if (bringToFront && frontWindow != w) SelectWindow(window);
}

// Adds two borders each way and one caption: with the same metrics, 200 by 100 becomes 208 by 127
// outside.
QXTOOLS_API void SizeWindow(WindowPtr window, int16_t width, int16_t height, Boolean) {
    if (!window) return;
    const int frameH = GetSystemMetrics(SM_CXFRAME), frameV = GetSystemMetrics(SM_CYFRAME);
    SetWindowPos(window->port.window, nullptr, 0, 0, width + 2 * frameH,
                 height + 2 * frameV + GetSystemMetrics(SM_CYCAPTION),
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// The part code is not read, so 7 and 8 both maximise.
QXTOOLS_API void ZoomWindow(WindowPtr window, int16_t, Boolean) {
    if (window) SendMessageA(window->port.window, WM_SYSCOMMAND, SC_MAXIMIZE, 0);
}

QXTOOLS_API void SetWRefCon(WindowPtr window, int32_t value) {
    if (window) window->refCon = value;
}

// A null window reads as 0, the same as a stored 0.
QXTOOLS_API int32_t GetWRefCon(WindowPtr window) {
    return window ? window->refCon : 0;
}
