// A port's origin and clip, and the clip protocol that applies the clip to
// the device context before drawing.
#include <algorithm>
#include <utility>

#include "graphics/clip_protocol.h"
#include "graphics/port_library.h"
#include "graphics/rect_ops.h"
#include "toolbox/ports.h"

namespace graphics {

RECT ReachablePart(GrafPtr port, const RECT& r) {
    RECT clip;
    if (port->portKind == kPicturePort || GetClipBox(port->dc, &clip) == ERROR) return r;
    const RECT part{std::max(r.left, clip.left), std::max(r.top, clip.top),
                    std::min(r.right, clip.right), std::min(r.bottom, clip.bottom)};
    if (part.left >= part.right || part.top >= part.bottom)
        return RECT{r.left, r.top, r.left, r.top};
    return part;
}

RECT DeviceBox(GrafPtr port, HRGN region) {
    RECT box{};
    GetRgnBox(region, &box);
    LPtoDP(port->dc, reinterpret_cast<POINT*>(&box), 2);
    if (box.left > box.right) std::swap(box.left, box.right);
    if (box.top > box.bottom) std::swap(box.top, box.bottom);
    return box;
}

namespace {

RECT Shifted(const RECT& r, int h, int v) {
    return RECT{r.left >> h, r.top >> v, r.right >> h, r.bottom >> v};
}

// Printers clip to one device rectangle: clip box ∩ visible box, shifted
// into the driver's scaled units except while text draws.
void ApplyPrinterClip(GrafPtr port) {
    RECT clip = DeviceBox(port, port->clipRgn);
    RECT visible = DeviceBox(port, port->visRgn);
    if (!Ports().drawingText && (port->scaleShiftH || port->scaleShiftV)) {
        clip = Shifted(clip, port->scaleShiftH, port->scaleShiftV);
        visible = Shifted(visible, port->scaleShiftH, port->scaleShiftV);
    }
    RECT device;
    SectRect32(clip, visible, &device);
    // An empty intersection clips everything away, like any empty clip.
    if (port->printerClipRgn != Ports().emptyRegion) DeleteObject(port->printerClipRgn);
    port->printerClipRgn = CreateRectRgnIndirect(&device);
    SelectClipRgn(port->dc, port->printerClipRgn);
}

// A metafile records a clip only as an intersection with a rectangle: each
// drawing call is bracketed by saved states of both contexts.
void ApplyPictureClip(GrafPtr port, HRGN region) {
    SaveDC(port->dc);
    SaveDC(port->refDC);
    ++port->clipNesting;
    RECT box{};
    GetRgnBox(region, &box);
    IntersectClipRect(port->dc, box.left, box.top, box.right, box.bottom);
    IntersectClipRect(port->refDC, box.left, box.top, box.right, box.bottom);
}

void MoveContextsToPen(GrafPtr port) {
    MoveToEx(port->dc, PointH(port->pnLoc), PointV(port->pnLoc), nullptr);
    if (port->refDC != port->dc)
        MoveToEx(port->refDC, PointH(port->pnLoc), PointV(port->pnLoc), nullptr);
}

RECT LocalClientRect(GrafPtr port) {
    RECT client{};
    if (!port->window || !GetClientRect(port->window, &client)) return RECT{};
    DPtoLP(port->refDC, reinterpret_cast<POINT*>(&client), 2);
    return client;
}

}  // namespace
}  // namespace graphics

using namespace graphics;

QXTOOLS_API void ML_SetOrigin(GrafPtr port, int16_t h, int16_t v) {
    POINT old{0, 0};
    GetWindowOrgEx(port->refDC, &old);
    const int dh = h - old.x, dv = v - old.y;
    Rect& r = port->portRect;
    r = Rect{static_cast<int16_t>(r.left + dh), static_cast<int16_t>(r.top + dv),
             static_cast<int16_t>(r.right + dh), static_cast<int16_t>(r.bottom + dv)};
    OffsetRgn(port->visRgn, dh, dv);
    SetWindowOrgEx(port->dc, h, v, nullptr);
    if (port->portKind == kPicturePort) SetWindowOrgEx(port->refDC, h, v, nullptr);
    port->clipDirty = 1;
}

QXTOOLS_API void ML_SetClip(GrafPtr port, HRGN region) {
    CombineRgn(port->clipRgn, region, nullptr, RGN_COPY);
    port->clipDirty = 1;
}

QXTOOLS_API void ML_GetClip(GrafPtr port, HRGN region) {
    CombineRgn(region, port->clipRgn, nullptr, RGN_COPY);
}

QXTOOLS_API void ML_ClipRect(GrafPtr port, const Rect* rect) {
    SetRegionToRect(port->clipRgn, *rect);
    port->clipDirty = 1;
}

QXTOOLS_API void ResetWinClipRgn(GrafPtr port) {
    ++Ports().clipApplications;
    port->clipDirty = 0;
    if (port->portKind == kPrinterPort) {
        ApplyPrinterClip(port);
        return;
    }
    HRGN region = CreateRectRgn(0, 0, 0, 0);
    CombineRgn(region, port->clipRgn, port->visRgn, RGN_AND);
    if (port->portKind == kPicturePort) {
        ApplyPictureClip(port, region);
    } else {
        POINT origin{0, 0};
        GetWindowOrgEx(port->refDC, &origin);
        OffsetRgn(region, -origin.x, -origin.y);
        SelectClipRgn(port->dc, region);
    }
    DeleteObject(region);
}

QXTOOLS_API void DesetWinClipRgn(GrafPtr port) {
    // Only what ResetWinClipRgn saved is restored: a port that saved nothing
    // (the main program brackets its own drawing on any port) keeps every
    // state saved by others.
    if (port->clipNesting > 0) {
        --port->clipNesting;
        RestoreDC(port->dc, -1);
        if (port->refDC != port->dc) RestoreDC(port->refDC, -1);
    }
    MoveContextsToPen(port);
    port->clipDirty = 1;
}

QXTOOLS_API void UpdateGrafPort(GrafPtr port) {
    const RECT client = LocalClientRect(port);
    port->portRect = ToRect(client);
    SetRegionToRect(port->visRgn, port->portRect);
    ResetWinClipRgn(port);
    if (port->clipNesting != 0) DesetWinClipRgn(port);
}

QXTOOLS_API void GetPortRect(GrafPtr port, Rect* rect) {
    *rect = ToRect(LocalClientRect(port));
}
