// Layout units and pixels at the current document window's zoom.
#include "app/support/layout_units.h"

#include <algorithm>
#include <cstdlib>

#include "app/support/drawing_calls.h"
#include "app/support/port_stack.h"
#include "app/support/support_state.h"
#include "app/support/toolbox_context.h"
#include "toolbox/fixed.h"
#include "win/gdi.h"

namespace {

constexpr int32_t kPointsPerInch = 72, kActualSize = 100;
constexpr uint8_t kPreviewMode = 3;

// The coordinates of Point and Rect are 16-bit, so results are held to that range before callers
// cast them down.
int32_t Clamp16(int64_t v) {
    return int32_t(std::clamp<int64_t>(v, INT16_MIN, INT16_MAX));
}

// n / d rounded to the nearest, halves away from zero (d > 0).
int64_t RoundedDivide(int64_t n, int64_t d) {
    // Adding d before dividing by 2d rounds halves up on the magnitude: 5 / 2 gives (10 + 2) / 4 =
    // 3, and -5 / 2 gives -3.
    const int64_t q = (std::llabs(n) * 2 + d) / (2 * d);
    return n < 0 ? -q : q;
}

int16_t Zoom() {
    const DocumentWindowRecord* w = CurrentDocWindow();
    return w ? w->zoom : int16_t(kActualSize);
}

bool Scaling() {
    const DocumentWindowRecord* w = CurrentDocWindow();
    return UsesScreenScaling(w ? w->mode : 0);
}

int64_t ToScreen(int64_t v) {
    return RoundedDivide(v * ScreenResolution(), kPointsPerInch);
}

// A resolution of zero would divide by zero, so the value then passes unchanged.
int64_t FromScreen(int64_t v) {
    return ScreenResolution() > 0 ? RoundedDivide(v * kPointsPerInch, ScreenResolution()) : v;
}

}  // namespace

int16_t ScreenResolution() {
    return SupportState().screenPixelsPerInch;
}

bool ExpandedDisplay() {
    return SupportState().expandedDisplay;
}

void SetExpandedDisplay(bool on) {
    SupportState().expandedDisplay = on;
}

// Needs the expanded display switched on, a current port that is not a printer's, and a window
// mode other than preview.
bool UsesScreenScaling(uint8_t mode) {
    return SupportState().expandedDisplay &&
           !(CurrentPort && CurrentPort->portKind == kPrinterPort) && mode != kPreviewMode;
}

// Unlike the screen conversion this truncates toward zero: 15 at zoom 50 gives 7, and -15 gives
// -7.
int32_t ZoomScale(int32_t v) {
    return Clamp16(int64_t(v) * Zoom() / kActualSize);
}

int32_t UnzoomScale(int32_t v) {
    const int16_t zoom = Zoom();
    return zoom == 0 ? 0 : Clamp16(int64_t(v) * kActualSize / zoom);
}

// Screen scaling comes first and is rounded, then the zoom truncates: 10 at 96 pixels per inch and
// zoom 50 becomes 13, then 6.
int32_t ZoomValue(int32_t v) {
    int64_t r = v;
    if (Scaling()) r = Clamp16(ToScreen(r));
    return Zoom() != kActualSize ? ZoomScale(int32_t(r)) : Clamp16(r);
}

// Undoes the two scalings with the screen first again: 6 at 96 pixels per inch and zoom 50 becomes
// 5, then 10. What the zoom truncated is lost: with no screen scaling, 15 zooms to 7 and comes
// back as 14.
int32_t UnzoomValue(int32_t v) {
    int64_t r = v;
    if (Scaling()) r = Clamp16(FromScreen(r));
    return Zoom() != kActualSize ? UnzoomScale(int32_t(r)) : Clamp16(r);
}

void ZoomPoint(Point* point) {
    *point = MakePoint(int16_t(ZoomValue(PointH(*point))), int16_t(ZoomValue(PointV(*point))));
}

void UnzoomPoint(Point* point) {
    *point = MakePoint(int16_t(UnzoomValue(PointH(*point))), int16_t(UnzoomValue(PointV(*point))));
}

void ZoomRect(Rect* rect) {
    rect->left = int16_t(ZoomValue(rect->left));
    rect->right = int16_t(ZoomValue(rect->right));
    rect->top = int16_t(ZoomValue(rect->top));
    rect->bottom = int16_t(ZoomValue(rect->bottom));
    // Below actual size two edges can fall together, as 10 and 11 do at zoom 50 (both 5). One
    // pixel is added so that the rectangle does not vanish.
    if (Zoom() < kActualSize) {
        if (rect->bottom == rect->top) rect->bottom = int16_t(Clamp16(rect->bottom + 1));
        if (rect->right == rect->left) rect->right = int16_t(Clamp16(rect->right + 1));
    }
}

void UnzoomRect(Rect* rect) {
    int32_t side[4] = {rect->left, rect->top, rect->right, rect->bottom};
    if (Scaling())
        for (int32_t& s : side) s = Clamp16(FromScreen(s));
    const int16_t zoom = Zoom();
    if (zoom < kActualSize) {
        // Pairs left with right, then top with bottom.
        for (int first : {0, 1}) {
            // A side one pixel long stays one unit long, matching the pixel ZoomRect may have
            // added: 5 and 6 at zoom 50 give 10 and 11, not 12.
            const bool thin = side[first + 2] - side[first] == 1;
            side[first] = UnzoomScale(side[first]);
            side[first + 2] = thin ? Clamp16(side[first] + 1) : UnzoomScale(side[first + 2]);
        }
    } else if (zoom > kActualSize) {
        for (int32_t& s : side) s = UnzoomScale(s);
    }
    *rect = Rect{int16_t(side[0]), int16_t(side[1]), int16_t(side[2]), int16_t(side[3])};
}

// Works from the window passed in, which must not be null, though the printer test still looks at
// the current port. The result is not clamped to 16 bits.
Fixed ZoomFixed(const DocumentWindowRecord* window, Fixed value) {
    if (UsesScreenScaling(window->mode))
        value = FixMul(value, FixDiv(Long2Fix(ScreenResolution()), Long2Fix(kPointsPerInch)));
    if (window->zoom != kActualSize)
        value = FixMul(value, FixDiv(Long2Fix(window->zoom), Long2Fix(kActualSize)));
    return value;
}

Fixed UnzoomFixed(const DocumentWindowRecord* window, Fixed value) {
    if (UsesScreenScaling(window->mode) && ScreenResolution() > 0)
        value = FixMul(value, FixDiv(Long2Fix(kPointsPerInch), Long2Fix(ScreenResolution())));
    // Leaves before the division by the zoom below.
    if (window->zoom == 0) return 0;
    if (window->zoom != kActualSize)
        value = FixMul(value, FixDiv(Long2Fix(kActualSize), Long2Fix(window->zoom)));
    return value;
}

void RectToWinRect(const Rect* rect, RECT* out) {
    *out = RECT{rect->left, rect->top, rect->right, rect->bottom};
}

void WinRectToRect(const RECT* rect, Rect* out) {
    *out =
        Rect{int16_t(rect->left), int16_t(rect->top), int16_t(rect->right), int16_t(rect->bottom)};
}

void PointToWinPoint(Point point, POINT* out) {
    *out = POINT{PointH(point), PointV(point)};
}

void WinPointToPoint(const POINT* point, Point* out) {
    *out = MakePoint(int16_t(point->x), int16_t(point->y));
}

namespace {

// Null without a current window or port; the conversions below then leave the coordinates as they
// are.
HDC WindowDC() {
    const DocumentWindowRecord* w = CurrentDocWindow();
    return w && w->port ? w->port->dc : nullptr;
}

}  // namespace

void LocalRectToDevice(Rect* rect) {
    POINT corners[2] = {{rect->left, rect->top}, {rect->right, rect->bottom}};
    if (HDC dc = WindowDC()) LPtoDP(dc, corners, 2);
    RECT r{corners[0].x, corners[0].y, corners[1].x, corners[1].y};
    WinRectToRect(&r, rect);
}

void DeviceRectToLocal(Rect* rect) {
    POINT corners[2] = {{rect->left, rect->top}, {rect->right, rect->bottom}};
    if (HDC dc = WindowDC()) DPtoLP(dc, corners, 2);
    RECT r{corners[0].x, corners[0].y, corners[1].x, corners[1].y};
    WinRectToRect(&r, rect);
}

void DevicePointToLocal(Point* point) {
    POINT p;
    PointToWinPoint(*point, &p);
    if (HDC dc = WindowDC()) DPtoLP(dc, &p, 1);
    WinPointToPoint(&p, point);
}
