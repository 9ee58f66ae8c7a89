// Mapping modes: window and viewport origins and extents, and the
// conversion of points between logical and device units.
#include <algorithm>
#include <cstdlib>

#include "gdi/dc.h"
#include "gdi/display.h"
#include "gdi/metafile.h"
#include "gdi/printer.h"
#include "win/errors.h"
#include "win/mul_div.h"

namespace plat::gdi {
namespace {

// Logical units per inch of the fixed modes.
int UnitsPerInch(int mode) {
    switch (mode) {
        case MM_LOMETRIC:
            return 254;
        case MM_HIMETRIC:
            return 2540;
        case MM_LOENGLISH:
            return 100;
        case MM_HIENGLISH:
            return 1000;
        case MM_TWIPS:
            return 1440;
        default:
            return 0;
    }
}

// n * num / den rounded to nearest, halves away from 0 (den != 0).
__int128 Scale(__int128 n, __int128 num, __int128 den) {
    if (num == den) return n;  // one to one (MM_TEXT): no division
    __int128 p = n * num;
    if (den < 0) p = -p, den = -den;
    const __int128 q = (p < 0 ? -p : p);
    const __int128 r = (2 * q + den) / (2 * den);
    return p < 0 ? -r : r;
}

bool Fits(__int128 v) {
    return v >= INT32_MIN && v <= INT32_MAX;
}

// MM_ISOTROPIC: the viewport extent shrinks on the axis with the larger
// scale so that a logical unit is as long both ways (pixels are square).
void AdjustIsotropic(DcState& s) {
    if (s.mapMode != MM_ISOTROPIC || !s.windowExt.cx || !s.windowExt.cy || !s.viewportExt.cx ||
        !s.viewportExt.cy)
        return;
    const int64_t vx = std::abs(int64_t{s.viewportExt.cx}),
                  vy = std::abs(int64_t{s.viewportExt.cy});
    const int64_t wx = std::abs(int64_t{s.windowExt.cx}), wy = std::abs(int64_t{s.windowExt.cy});
    if (vx * wy < vy * wx) {
        const int64_t y = static_cast<int64_t>(Scale(wy, vx, wx));
        s.viewportExt.cy = static_cast<LONG>(s.viewportExt.cy < 0 ? -y : y);
    } else if (vx * wy > vy * wx) {
        const int64_t x = static_cast<int64_t>(Scale(wx, vy, wy));
        s.viewportExt.cx = static_cast<LONG>(s.viewportExt.cx < 0 ? -x : x);
    }
}

}  // namespace

namespace {

// Under any mapping: each axis scaled in 128 bits. Kept out of line so that
// the one-to-one case stays small where it is inlined.
[[gnu::noinline]] bool ScaledToDevice(const DcState& s, int64_t x, int64_t y, POINT& out) {
    const __int128 dx =
        Scale(x - s.windowOrg.x, s.viewportExt.cx, s.windowExt.cx) + s.viewportOrg.x;
    const __int128 dy =
        Scale(y - s.windowOrg.y, s.viewportExt.cy, s.windowExt.cy) + s.viewportOrg.y;
    if (!Fits(dx) || !Fits(dy)) return false;
    out = POINT{static_cast<LONG>(dx), static_cast<LONG>(dy)};
    return true;
}

// One to one (MM_TEXT, or equal extents): a move only. Both origins are
// 32-bit, so a point within 2^62 of 0 moves without overflow.
inline bool ToDeviceInline(const DcState& s, int64_t x, int64_t y, POINT& out) {
    constexpr int64_t kNear = int64_t{1} << 62;
    if (s.viewportExt.cx != s.windowExt.cx || s.viewportExt.cy != s.windowExt.cy || x <= -kNear ||
        x >= kNear || y <= -kNear || y >= kNear)
        return ScaledToDevice(s, x, y, out);
    const int64_t dx = x - s.windowOrg.x + s.viewportOrg.x;
    const int64_t dy = y - s.windowOrg.y + s.viewportOrg.y;
    if (!Fits(dx) || !Fits(dy)) return false;
    out = POINT{static_cast<LONG>(dx), static_cast<LONG>(dy)};
    return true;
}

}  // namespace

bool ToDevice(const DcState& s, int64_t x, int64_t y, POINT& out) {
    return ToDeviceInline(s, x, y, out);
}

bool ToLogical(const DcState& s, int64_t x, int64_t y, POINT& out) {
    const __int128 lx =
        Scale(x - s.viewportOrg.x, s.windowExt.cx, s.viewportExt.cx) + s.windowOrg.x;
    const __int128 ly =
        Scale(y - s.viewportOrg.y, s.windowExt.cy, s.viewportExt.cy) + s.windowOrg.y;
    if (!Fits(lx) || !Fits(ly)) return false;
    out = POINT{static_cast<LONG>(lx), static_cast<LONG>(ly)};
    return true;
}

bool RectToDevice(const DcState& s, int left, int top, int right, int bottom, Box& out) {
    POINT a, b;
    if (!ToDeviceInline(s, left, top, a) || !ToDeviceInline(s, right, bottom, b)) return false;
    out = Box{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
    return true;
}

}  // namespace plat::gdi

using namespace plat::gdi;
using plat::ScreenSettings;

namespace {

void Put(LPSIZE p, SIZE v) {
    if (p) *p = v;
}

// An origin moved, wrapping at 32 bits as the 32-bit arithmetic it
// stands for did.
POINT Moved(POINT p, int x, int y) {
    return POINT{static_cast<LONG>(int64_t{p.x} + x), static_cast<LONG>(int64_t{p.y} + y)};
}

bool Extensible(int mode) {
    return mode == MM_ISOTROPIC || mode == MM_ANISOTROPIC;
}

// Hands out an extent and, in the modes that take extents, sets it to what
// `next` makes of it; a zero extent is refused.
template <class F>
BOOL SetExtent(HDC hdc, SIZE DcState::*extent, LPSIZE old, F next) {
    return WithState(hdc, FALSE, [&](DcState& s) -> BOOL {
        Put(old, s.*extent);
        if (!Extensible(s.mapMode)) return TRUE;
        const SIZE e = next(s.*extent);
        if (e.cx == 0 || e.cy == 0) return FALSE;
        s.*extent = e;
        AdjustIsotropic(s);
        return TRUE;
    });
}

BOOL GetExtent(HDC hdc, SIZE DcState::*extent, LPSIZE out) {
    return WithState(hdc, FALSE, [&](DcState& s) {
        Put(out, s.*extent);
        return TRUE;
    });
}

// An extent scaled by xn / xd and yn / yd; 0 (refused) for a zero divisor.
SIZE Scaled(SIZE e, int xn, int xd, int yn, int yd) {
    if (xd == 0 || yd == 0) return SIZE{0, 0};
    return SIZE{MulDiv(e.cx, xn, xd), MulDiv(e.cy, yn, yd)};
}

BOOL Convert(HDC hdc, LPPOINT pts, int c, bool toDevice) {
    return WithState(hdc, FALSE, [&](DcState& s) -> BOOL {
        if (c < 0 || (c > 0 && !pts)) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
        const auto convert = [&](const POINT& p, POINT& out) {
            return toDevice ? ToDevice(s, p.x, p.y, out) : ToLogical(s, p.x, p.y, out);
        };
        // All or nothing: every point is checked before the first is changed.
        for (int i = 0; i < c; ++i) {
            POINT unused;
            if (!convert(pts[i], unused)) {
                SetLastError(ERROR_INVALID_PARAMETER);
                return FALSE;
            }
        }
        for (int i = 0; i < c; ++i) convert(pts[i], pts[i]);
        return TRUE;
    });
}

}  // namespace

extern "C" {

int WINAPI SetMapMode(HDC hdc, int mode) {
    if (meta::IsRecorder(hdc)) return meta::Record(hdc, META_SETMAPMODE, {mode});
    auto lock = Lock();
    Dc* dc = Get<Dc>(hdc);
    if (!dc) return 0;
    if (mode < MM_TEXT || mode > MM_ANISOTROPIC) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    DcState& s = dc->state;
    const int old = s.mapMode;
    s.mapMode = mode;
    const int dpi = DotsPerInch(*dc);
    // MM_ISOTROPIC starts from MM_LOMETRIC's extents; MM_ANISOTROPIC keeps
    // the current ones.
    const int fixed = mode == MM_ISOTROPIC ? MM_LOMETRIC : mode;
    if (mode == MM_TEXT) {
        s.windowExt = s.viewportExt = SIZE{1, 1};
    } else if (const int units = UnitsPerInch(fixed)) {
        s.windowExt = SIZE{units, units};
        s.viewportExt = SIZE{dpi, -dpi};
    }
    return old;
}

int WINAPI GetMapMode(HDC hdc) {
    return Read(hdc, &DcState::mapMode, 0);
}

BOOL WINAPI SetWindowOrgEx(HDC hdc, int x, int y, LPPOINT lppt) {
    if (meta::IsRecorder(hdc)) return meta::Record(hdc, META_SETWINDOWORG, {y, x});
    return UpdatePoint(hdc, &DcState::windowOrg, lppt, [&](POINT) { return POINT{x, y}; });
}
BOOL WINAPI GetWindowOrgEx(HDC hdc, LPPOINT lppoint) {
    return UpdatePoint(hdc, &DcState::windowOrg, lppoint, [](POINT p) { return p; });
}
BOOL WINAPI OffsetWindowOrgEx(HDC hdc, int x, int y, LPPOINT lppt) {
    if (meta::IsRecorder(hdc)) return meta::Record(hdc, META_OFFSETWINDOWORG, {y, x});
    return UpdatePoint(hdc, &DcState::windowOrg, lppt, [&](POINT p) { return Moved(p, x, y); });
}
BOOL WINAPI SetViewportOrgEx(HDC hdc, int x, int y, LPPOINT lppt) {
    if (meta::IsRecorder(hdc)) return meta::Record(hdc, META_SETVIEWPORTORG, {y, x});
    return UpdatePoint(hdc, &DcState::viewportOrg, lppt, [&](POINT) { return POINT{x, y}; });
}
BOOL WINAPI GetViewportOrgEx(HDC hdc, LPPOINT lppoint) {
    return UpdatePoint(hdc, &DcState::viewportOrg, lppoint, [](POINT p) { return p; });
}
BOOL WINAPI OffsetViewportOrgEx(HDC hdc, int x, int y, LPPOINT lppt) {
    if (meta::IsRecorder(hdc)) return meta::Record(hdc, META_OFFSETVIEWPORTORG, {y, x});
    return UpdatePoint(hdc, &DcState::viewportOrg, lppt, [&](POINT p) { return Moved(p, x, y); });
}

BOOL WINAPI SetWindowExtEx(HDC hdc, int x, int y, LPSIZE lpsz) {
    if (meta::IsRecorder(hdc)) return meta::Record(hdc, META_SETWINDOWEXT, {y, x});
    return SetExtent(hdc, &DcState::windowExt, lpsz, [&](SIZE) { return SIZE{x, y}; });
}
BOOL WINAPI GetWindowExtEx(HDC hdc, LPSIZE lpsize) {
    return GetExtent(hdc, &DcState::windowExt, lpsize);
}
BOOL WINAPI ScaleWindowExtEx(HDC hdc, int xn, int xd, int yn, int yd, LPSIZE lpsz) {
    if (meta::IsRecorder(hdc)) return meta::Record(hdc, META_SCALEWINDOWEXT, {yd, yn, xd, xn});
    return SetExtent(hdc, &DcState::windowExt, lpsz,
                     [&](SIZE e) { return Scaled(e, xn, xd, yn, yd); });
}
BOOL WINAPI SetViewportExtEx(HDC hdc, int x, int y, LPSIZE lpsz) {
    if (meta::IsRecorder(hdc)) return meta::Record(hdc, META_SETVIEWPORTEXT, {y, x});
    return SetExtent(hdc, &DcState::viewportExt, lpsz, [&](SIZE) { return SIZE{x, y}; });
}
BOOL WINAPI GetViewportExtEx(HDC hdc, LPSIZE lpsize) {
    return GetExtent(hdc, &DcState::viewportExt, lpsize);
}
BOOL WINAPI ScaleViewportExtEx(HDC hdc, int xn, int xd, int yn, int yd, LPSIZE lpsz) {
    if (meta::IsRecorder(hdc)) return meta::Record(hdc, META_SCALEVIEWPORTEXT, {yd, yn, xd, xn});
    return SetExtent(hdc, &DcState::viewportExt, lpsz,
                     [&](SIZE e) { return Scaled(e, xn, xd, yn, yd); });
}

BOOL WINAPI LPtoDP(HDC hdc, LPPOINT lppt, int c) {
    return Convert(hdc, lppt, c, true);
}

BOOL WINAPI DPtoLP(HDC hdc, LPPOINT lppt, int c) {
    return Convert(hdc, lppt, c, false);
}

}  // extern "C"
