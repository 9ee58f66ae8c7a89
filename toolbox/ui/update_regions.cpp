// Update regions of window records. The port's update region holds what was
// invalidated in screen coordinates; every change is handed to the window's
// system update area (client device coordinates) without erasing, and the
// update bracket turns the system's area into the port's visible region.
#include "toolbox/port_coords.h"
#include "toolbox/ports.h"
#include "toolbox/window_records.h"
#include "ui/window_internal.h"
#include "win/windows.h"

namespace {

using ClipToClient = void (*)(WindowPtr window, HRGN region);
ClipToClient g_clipToClient = nullptr;  // installed by ML_InitWindows

POINT WindowOrigin(const WindowRecord& window) {
    POINT origin{0, 0};
    GetWindowOrgEx(window.port.refDC, &origin);
    return origin;
}

// Intersects the region (client device coordinates) with the client
// rectangle offset by the window origin and converted to device units.
void IntersectWithClient(WindowPtr window, HRGN region) {
    RECT client{};
    GetClientRect(window->port.window, &client);
    const POINT origin = WindowOrigin(*window);
    POINT corners[2] = {{client.left + origin.x, client.top + origin.y},
                        {client.right + origin.x, client.bottom + origin.y}};
    LPtoDP(window->port.refDC, corners, 2);
    HRGN box = CreateRectRgn(corners[0].x, corners[0].y, corners[1].x, corners[1].y);
    CombineRgn(region, region, box, RGN_AND);
    DeleteObject(box);
}

// Screen position of a local point.
POINT ScreenOf(WindowPtr window, int16_t h, int16_t v) {
    Point p = MakePoint(h, v);
    ML_LocalToGlobal(&window->port, &p);
    return POINT{PointH(p), PointV(p)};
}

// From screen to client device coordinates: the local position of screen
// (0, 0) less the window origin.
POINT ScreenToClientOffset(WindowPtr window) {
    Point p = MakePoint(0, 0);
    ML_GlobalToLocal(&window->port, &p);
    const POINT origin = WindowOrigin(*window);
    return POINT{PointH(p) - origin.x, PointV(p) - origin.y};
}

// Hands the non-empty update region to the system as an invalid area of the
// window, not erased. It is moved to client coordinates in place and back
// (the system only reads it), so no copy of a large region is made.
void FlushNonEmpty(WindowPtr window) {
    HRGN update = window->port.updateRgn;
    const POINT offset = ScreenToClientOffset(window);
    const bool moved = (offset.x || offset.y) && OffsetRgn(update, offset.x, offset.y) != ERROR;
    InvalidateRgn(window->port.window, update, FALSE);
    if (moved) OffsetRgn(update, -offset.x, -offset.y);
}

void Flush(WindowPtr window) {
    RECT box{};
    if (GetRgnBox(window->port.updateRgn, &box) != NULLREGION) FlushNonEmpty(window);
}

// Screen rectangle of a local rectangle, as a new region.
HRGN ScreenRectRegion(WindowPtr window, const Rect& rect) {
    const POINT a = ScreenOf(window, rect.left, rect.top);
    const POINT b = ScreenOf(window, rect.right, rect.bottom);
    return CreateRectRgn(a.x, a.y, b.x, b.y);
}

// A copy of a local region moved to the screen.
HRGN ScreenRegion(WindowPtr window, HRGN region) {
    HRGN copy = CreateRectRgn(0, 0, 0, 0);
    CombineRgn(copy, region, nullptr, RGN_COPY);
    const POINT origin = ScreenOf(window, 0, 0);
    OffsetRgn(copy, origin.x, origin.y);
    return copy;
}

void Invalidate(WindowPtr window, HRGN screenArea) {
    HRGN update = window->port.updateRgn;
    // The union's kind tells whether anything is left to flush.
    const int kind = CombineRgn(update, update, screenArea, RGN_OR);
    DeleteObject(screenArea);
    if (kind != NULLREGION && kind != ERROR) FlushNonEmpty(window);
    window->port.invalidated = 1;
}

// Takes the area out of the update region. Union with the area and then
// exclusive-or with it leaves exactly the update region less the area, so
// it is done as that one difference; an empty region stays empty.
void TakeOut(WindowPtr window, HRGN screenArea) {
    HRGN update = window->port.updateRgn;
    CombineRgn(update, update, screenArea, RGN_DIFF);
    DeleteObject(screenArea);
}

bool Shown(WindowPtr window) {
    return window && window->visible && window->port.updateRgn;
}

// Applies the port's clip now, withdrawing it again when applying saved
// context states.
void ApplyClip(WindowPtr window) {
    window->port.clipDirty = 1;
    ResetWinClipRgn(&window->port);
    if (window->port.clipNesting) DesetWinClipRgn(&window->port);
}

}  // namespace

Point toolbox_windows::OriginOnScreen(WindowPtr window) {
    POINT origin = WindowOrigin(*window);
    LPtoDP(window->port.refDC, &origin, 1);
    ClientToScreen(window->port.window, &origin);
    return MakePoint(int16_t(origin.x), int16_t(origin.y));
}

QXTOOLS_API void ML_InvalRect(WindowPtr window, const Rect* rect) {
    if (Shown(window)) Invalidate(window, ScreenRectRegion(window, *rect));
}

QXTOOLS_API void ML_InvalRgn(WindowPtr window, HRGN region) {
    if (Shown(window)) Invalidate(window, ScreenRegion(window, region));
}

QXTOOLS_API void ML_ValidRect(WindowPtr window, const Rect* rect) {
    if (!Shown(window)) return;
    TakeOut(window, ScreenRectRegion(window, *rect));
    const POINT origin = WindowOrigin(*window);
    RECT device{rect->left - origin.x, rect->top - origin.y, rect->right - origin.x,
                rect->bottom - origin.y};
    ValidateRect(window->port.window, &device);
}

QXTOOLS_API void ML_ValidRgn(WindowPtr window, HRGN region) {
    if (!Shown(window)) return;
    TakeOut(window, ScreenRegion(window, region));
    HRGN device = CreateRectRgn(0, 0, 0, 0);
    CombineRgn(device, region, nullptr, RGN_COPY);
    const POINT origin = WindowOrigin(*window);
    OffsetRgn(device, -origin.x, -origin.y);
    ValidateRgn(window->port.window, device);
    DeleteObject(device);
}

QXTOOLS_API void BeginUpdate(WindowPtr window) {
    if (!window || !window->port.updateRgn) return;
    GrafPort& port = window->port;
    Flush(window);
    HRGN area = CreateRectRgn(0, 0, 0, 0);
    GetUpdateRgn(port.window, area, FALSE);
    HRGN expected = CreateRectRgn(0, 0, 0, 0);
    CombineRgn(expected, port.updateRgn, nullptr, RGN_COPY);
    const POINT offset = ScreenToClientOffset(window);
    OffsetRgn(expected, offset.x, offset.y);
    if (!EqualRgn(area, expected)) port.invalidated = 0;
    DeleteObject(expected);
    if (g_clipToClient) g_clipToClient(window, area);
    const POINT origin = WindowOrigin(*window);
    OffsetRgn(area, origin.x, origin.y);
    CombineRgn(port.visRgn, area, nullptr, RGN_COPY);
    DeleteObject(area);
    ApplyClip(window);
    SetRectRgn(port.updateRgn, 0, 0, 0, 0);
    ValidateRect(port.window, nullptr);
}

QXTOOLS_API void EndUpdate(WindowPtr window) {
    if (!window || !window->port.visRgn) return;
    RECT client{};
    GetClientRect(window->port.window, &client);
    const POINT origin = WindowOrigin(*window);
    SetRectRgn(window->port.visRgn, client.left + origin.x, client.top + origin.y,
               client.right + origin.x, client.bottom + origin.y);
    ApplyClip(window);
}

QXTOOLS_API void ML_MoveUpdateRgn(WindowPtr window) {
    if (!window || !window->port.updateRgn) return;
    HRGN update = window->port.updateRgn;
    RECT box{};
    const bool empty = GetRgnBox(update, &box) == NULLREGION;
    if (!empty) OffsetRgn(update, -PointH(window->originPosition), -PointV(window->originPosition));
    window->originPosition = toolbox_windows::OriginOnScreen(window);
    if (!empty) OffsetRgn(update, PointH(window->originPosition), PointV(window->originPosition));
}

QXTOOLS_API HRGN ML_GetVisRgn(WindowPtr window) {
    HWND w = window ? window->port.window : nullptr;
    RECT client{};
    if (!IsWindow(w) || !GetClientRect(w, &client)) return CreateRectRgn(0, 0, 0, 0);
    HRGN region = CreateRectRgnIndirect(&client);
    if (g_clipToClient) g_clipToClient(window, region);
    return region;
}

QXTOOLS_API void ML_InitWindows(void) {
    g_clipToClient = IntersectWithClient;
}
