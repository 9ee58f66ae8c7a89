// SetPixel and GetPixel.
#include "gdi/dc.h"
#include "gdi/display.h"
#include "gdi/metafile.h"
#include "gdi/pens.h"

using namespace plat::gdi;

namespace {

// The device pixel a logical point lands on, when inside the clip.
bool DevicePoint(const Dc& dc, int x, int y, POINT& p) {
    return ToDevice(dc.state, x, y, p) && InClip(dc, p.x, p.y);
}

}  // namespace

extern "C" {

COLORREF WINAPI SetPixel(HDC hdc, int x, int y, COLORREF color) {
    if (meta::IsRecorder(hdc))
        return meta::RecordLong(hdc, META_SETPIXEL, color, {y, x}) ? color : CLR_INVALID;
    auto lock = Lock();
    const Dc* dc = DrawingDc(hdc);
    POINT p;
    if (!dc || !DevicePoint(*dc, x, y, p)) return CLR_INVALID;
    const Target t = TargetOf(*dc);
    const uint32_t pixel = t.Snap(ResolveColour(*dc, color));
    t.Open(p.y, p.y + 1).At(p.x, p.y) = pixel;
    t.Store(p.y, p.y + 1);
    return ColorOf(pixel);
}

COLORREF WINAPI GetPixel(HDC hdc, int x, int y) {
    auto lock = Lock();
    const Dc* dc = Get<Dc>(hdc);
    POINT p;
    if (!dc || !DevicePoint(*dc, x, y, p)) return CLR_INVALID;
    const Target t = TargetOf(*dc);
    return ColorOf(t.Open(p.y, p.y + 1).At(p.x, p.y) & kPixelMask);
}

}  // extern "C"
