// The window glue over the toolbox's window records and the window system.
#include "app/support/window_calls.h"

#include <cstring>
#include <initializer_list>
#include <string>

#include "app/support/drawing_calls.h"
#include "app/support/memory_calls.h"
#include "app/support/toolbox_context.h"
#include "toolbox/intl_text.h"
#include "toolbox/mouse_keys.h"
#include "toolbox/ports.h"
#include "win/frames.h"
#include "win/gdi.h"
#include "win/mdi.h"
#include "win/menus.h"
#include "win/paint.h"
#include "win/user.h"
#include "win/version.h"

namespace {

// Owns the characters that DocumentWindowClass points to, so changing it means setting that
// pointer again.
std::string g_documentClass;
HWND g_trackedDialog = nullptr;

constexpr UINT kMdiActivate = 0x222;

bool Version4OrLater() {
    // The low byte of the answer is the major version.
    return (GetVersion() & 0xFF) >= 4;
}

WindowPtr CurrentWindow() {
    // The cast holds only while the current port is the one at the start of a window record. A
    // null port gives a null window.
    return reinterpret_cast<WindowPtr>(CurrentPort);
}

}  // namespace

// Clears the window handles, so the frame and client must be stored after this call, not before.
void InitWindows(const uint8_t* className) {
    g_documentClass.assign(reinterpret_cast<const char*>(className + 1), className[0]);
    DocumentWindowClass = g_documentClass.c_str();
    FrameWindow = ActiveDocumentHwnd = MdiClientWindow = nullptr;
    ML_InitWindows();
}

// A null title becomes an empty one, and the toolbox gets a copy rather than the caller's bytes.
// The new window becomes the current port; on failure the current port stays.
WindowPtr NewWindow(void* storage, const Rect* bounds, const uint8_t* title, bool visible,
                    int16_t procedureId, WindowPtr behind, bool closeBox, int32_t refCon) {
    uint8_t copy[256] = {0};
    if (title) std::memcpy(copy, title, size_t(title[0]) + 1);
    WindowPtr w = ML_NewWindow(AppInstance, DocumentWindowClass, storage, bounds, MdiClientWindow,
                               copy, visible, closeBox, procedureId, behind, refCon);
    if (w) SetPort(&w->port);
    return w;
}

WindowPtr FrontWindow() {
    return ML_FrontWindow(MdiClientWindow);
}
WindowPtr FrontWindowFocus(bool acceptMinimised) {
    return ML_FrontWindowFocus(MdiClientWindow, acceptMinimised);
}
WindowPtr GetWindowList() {
    return ML_LMGetWindowList(MdiClientWindow);
}
void InvalRect(const Rect* rect) {
    ML_InvalRect(CurrentWindow(), rect);
}
void InvalRgn(HRGN region) {
    ML_InvalRgn(CurrentWindow(), region);
}
void ValidRect(const Rect* rect) {
    ML_ValidRect(CurrentWindow(), rect);
}
HRGN GetVisRgn(GrafPtr port) {
    return ML_GetVisRgn(reinterpret_cast<WindowPtr>(port));
}
void GetMouse(Point* point) {
    ML_GetMouse(point, CurrentPort);
}
bool StillDown() {
    // The toolbox drains the waiting messages of every window here; its
    // argument is reserved.
    return ML_StillDown(0);
}
bool WaitMouseUp() {
    return ML_WaitMouseUp(ActiveDocumentHwnd);
}

void SelectWindow(GrafPtr port) {
    if (!port) return;
    auto* w = reinterpret_cast<WindowPtr>(port);
    // Marked visible by hand, since the searches go by this field and not by the window system's
    // state.
    w->visible = 1;
    BringWindowToTop(port->window);
    // The client activates its child; the child hears of it from the client.
    SendMessageA(GetParent(port->window), kMdiActivate, reinterpret_cast<WPARAM>(port->window), 0);
}

// The kind has two meanings. The document kind asks for a window of exactly that kind; any other
// kind names one to pass over, together with floating windows and pop-up lists. Asking with the
// dialog kind therefore finds the first window that is none of these three.
WindowPtr FindWindowOfKind(WindowPtr start, bool includeHidden, int16_t kind) {
    for (WindowPtr w = start; w; w = GetNextWindowPtr(w)) {
        if (!includeHidden && !w->visible) continue;
        // Only the low byte tells the kind, so higher bits don't affect the comparison.
        const int16_t k = int16_t(w->windowKind & 0xFF);
        if (kind == kDocumentWindowKind) {
            if (k == kDocumentWindowKind) return w;
        } else if (k != kind && k != kFloatingWindowKind && k != kPopupListWindowKind) {
            return w;
        }
    }
    return nullptr;
}

WindowPtr FrontNonFloatingFocus() {
    // Asking with the floating kind passes over palettes and pop-up lists only, so a dialog can be
    // the answer.
    return FindWindowOfKind(FrontWindowFocus(false), false, kFloatingWindowKind);
}
WindowPtr FrontNonFloatingWindow() {
    return FindWindowOfKind(FrontWindow(), false, kFloatingWindowKind);
}
WindowPtr FrontDocumentWindow() {
    return FindWindowOfKind(FrontWindow(), false, kDocumentWindowKind);
}
WindowPtr FirstNonDialogWindow() {
    // Starts from the whole window list and counts hidden windows too.
    return FindWindowOfKind(GetWindowList(), true, kDialogWindowKind);
}

void FlushPendingInvalidations() {
    if (!MdiClientWindow) return;
    for (HWND child = GetWindow(MdiClientWindow, GW_CHILD); child;
         child = GetWindow(child, GW_HWNDNEXT)) {
        WindowPtr w = GetWindowPtr(child);
        // A hidden window's region is left alone, so it is still waiting when the window is shown.
        if (GetWindow(child, GW_OWNER) || !w || !w->visible) continue;
        HRGN pending = w->port.updateRgn;
        if (!pending || EmptyRgn(pending)) continue;
        // Screen to client: the local position of the screen's origin,
        // less the context's window origin.
        Point origin = 0;
        ML_GlobalToLocal(&w->port, &origin);
        POINT windowOrigin{0, 0};
        if (w->port.dc) GetWindowOrgEx(w->port.dc, &windowOrigin);
        // With the client area at screen 100, 50 and the origin at 7, 3, the screen's origin is
        // local -93, -47. Less the window origin that makes -100, -50, so a region at screen 110
        // lands at client 10.
        OffsetRgn(pending, PointH(origin) - windowOrigin.x, PointV(origin) - windowOrigin.y);
        InvalidateRgn(child, pending, FALSE);
        // The region was moved in place and is no longer in screen coordinates; left filled, it
        // would be moved again by the next flush.
        SetEmptyRgn(pending);
        w->port.invalidated = 0;
    }
}

// Returns null if the record or the window can't be made, before the current port is touched. The
// caller gives the window back through DisposeFloatingWindow.
WindowPtr NewFloatingWindow(const Rect* bounds, const uint8_t* title) {
    auto* w = reinterpret_cast<WindowPtr>(NewPtrClear(sizeof(WindowRecord)));
    if (!w) return nullptr;
    w->windowKind = kFloatingWindowKind;
    w->refCon = 0;
    w->visible = 1;
    // The whole buffer starts as zeros, so even a title of 255 bytes keeps an ending zero.
    char text[256] = "";
    if (title) {
        std::memcpy(text, title + 1, title[0]);
        // The title comes in the Mac character set and must be converted before the window is
        // created with it.
        MapText(reinterpret_cast<unsigned char*>(text), title[0], kMapMacToWin, 0);
    }
    const bool version4 = Version4OrLater();
    HWND window = CreateWindowExA(version4 ? kFloatingWindowExStyle : 0, "QXPROFLOAT", text,
                                  kFloatingWindowStyle, bounds->left, bounds->top,
                                  bounds->right - bounds->left, bounds->bottom - bounds->top,
                                  FrameWindow, nullptr, AppInstance, nullptr);
    if (!window) {
        DisposePtr(reinterpret_cast<Ptr>(w));
        return nullptr;
    }
    if (!version4) {
        HMENU menu = GetSystemMenu(window, FALSE);
        // Position 7 goes before 5, because removing 5 first would shift the later item up to 6.
        RemoveMenu(menu, 7, MF_BYPOSITION);
        RemoveMenu(menu, 5, MF_BYPOSITION);
        for (UINT command : std::initializer_list<UINT>{SC_RESTORE, SC_SIZE, SC_MINIMIZE,
                                                        SC_MAXIMIZE, SC_TASKLIST})
            RemoveMenu(menu, command, MF_BYCOMMAND);
    }
    // The port needs its window and kind in place before it is opened.
    w->port.window = window;
    w->port.portKind = kWindowOrDevicePort;
    OpenPort(&w->port);
    return w;
}

void DisposeFloatingWindow(WindowPtr window) {
    if (!window) return;
    // Keeps CurrentPort from pointing into the freed record. The handle is read before the port
    // closes, the port closes while its window still exists, and the record goes last.
    if (CurrentPort == &window->port) CurrentPort = nullptr;
    HWND hwnd = window->port.window;
    ClosePort(&window->port);
    if (hwnd) DestroyWindow(hwnd);
    DisposePtr(reinterpret_cast<Ptr>(window));
}

HWND TrackedModelessDialog() {
    return g_trackedDialog;
}

// Returns the dialog for WM_INITDIALOG and null for the other messages, handled or not.
HWND TrackModelessDialog(HWND dialog, UINT message, WPARAM flag) {
    switch (message) {
        case WM_INITDIALOG:
            g_trackedDialog = dialog;
            return dialog;
        case WM_DESTROY:
            // Forgets the tracked dialog without comparing it with the one passed in.
            g_trackedDialog = nullptr;
            break;
        case WM_ACTIVATEAPP:
            // Only when the program becomes active is the frame raised; the flags keep its place,
            // its size and the active window.
            if (flag)
                SetWindowPos(FrameWindow, HWND_TOP, 0, 0, 0, 0,
                             SWP_NOACTIVATE | SWP_NOMOVE | SWP_NOSIZE);
            break;
        default:
            break;
    }
    return nullptr;
}

void ResetWindowCallsForTest() {
    // The stored class name is left as it is.
    g_trackedDialog = nullptr;
}
