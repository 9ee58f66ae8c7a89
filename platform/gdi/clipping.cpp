// The application clip of a device context. Regions given are in device
// units; the rectangle calls take logical units.
#include "gdi/dc.h"
#include "gdi/metafile.h"
#include "win/errors.h"
#include "win/mul_div.h"

using namespace plat::gdi;

namespace {

// The application clip, or the whole surface where there is none.
Region ClipOrAll(const Dc& dc) {
    if (dc.state.clip) return *dc.state.clip;
    const Target t = TargetOf(dc);
    return Region(Box{0, 0, t.width, t.height});
}

int Result(const Dc& dc) {
    return EffectiveClip(dc).Complexity();
}

int CombineWithRect(HDC hdc, int left, int top, int right, int bottom, RegionOp op) {
    auto lock = Lock();
    Dc* dc = Get<Dc>(hdc);
    if (!dc) return ERROR;
    Box box;
    if (!RectToDevice(dc->state, left, top, right, bottom, box)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return ERROR;
    }
    Region clip = ClipOrAll(*dc);
    Region::Combine(clip, Region(box), op, clip);
    dc->state.clip = std::move(clip);
    return Result(*dc);
}

}  // namespace

extern "C" {

int WINAPI SelectClipRgn(HDC hdc, HRGN hrgn) {
    if (meta::IsRecorder(hdc))
        return meta::RecordRegionCall(hdc, META_SELECTCLIPREGION, hrgn, nullptr, 0, 0)
                   ? SIMPLEREGION
                   : ERROR;
    return ExtSelectClipRgn(hdc, hrgn, RGN_COPY);
}

int WINAPI ExtSelectClipRgn(HDC hdc, HRGN hrgn, int mode) {
    auto lock = Lock();
    Dc* dc = Get<Dc>(hdc);
    if (!dc) return ERROR;
    if (!hrgn) {
        if (mode != RGN_COPY) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return ERROR;
        }
        dc->state.clip.reset();
        return Result(*dc);
    }
    const RegionObject* r = Get<RegionObject>(hrgn);
    if (!r) return ERROR;
    if (mode < RGN_AND || mode > RGN_COPY) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return ERROR;
    }
    if (mode == RGN_COPY) {
        dc->state.clip = r->region;
    } else {
        Region clip = ClipOrAll(*dc);
        Region::Combine(clip, r->region, static_cast<RegionOp>(mode), clip);
        dc->state.clip = std::move(clip);
    }
    return Result(*dc);
}

int WINAPI IntersectClipRect(HDC hdc, int left, int top, int right, int bottom) {
    if (meta::IsRecorder(hdc))
        return meta::Record(hdc, META_INTERSECTCLIPRECT, {bottom, right, top, left}) ? SIMPLEREGION
                                                                                     : ERROR;
    return CombineWithRect(hdc, left, top, right, bottom, RegionOp::And);
}

int WINAPI ExcludeClipRect(HDC hdc, int left, int top, int right, int bottom) {
    if (meta::IsRecorder(hdc))
        return meta::Record(hdc, META_EXCLUDECLIPRECT, {bottom, right, top, left}) ? SIMPLEREGION
                                                                                   : ERROR;
    return CombineWithRect(hdc, left, top, right, bottom, RegionOp::Diff);
}

int WINAPI OffsetClipRgn(HDC hdc, int x, int y) {
    if (meta::IsRecorder(hdc))
        return meta::Record(hdc, META_OFFSETCLIPRGN, {y, x}) ? SIMPLEREGION : ERROR;
    auto lock = Lock();
    Dc* dc = Get<Dc>(hdc);
    if (!dc) return ERROR;
    const DcState& s = dc->state;
    // A logical distance as device pixels.
    if (s.clip && !dc->state.clip->Offset(MulDiv(x, s.viewportExt.cx, s.windowExt.cx),
                                          MulDiv(y, s.viewportExt.cy, s.windowExt.cy))) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return ERROR;
    }
    return Result(*dc);
}

int WINAPI GetClipBox(HDC hdc, LPRECT lprect) {
    auto lock = Lock();
    Dc* dc = Get<Dc>(hdc);
    if (!dc || !lprect) return ERROR;
    const Region clip = EffectiveClip(*dc);
    const Box b = clip.Bounds();
    POINT a{0, 0}, c{0, 0};
    if (!clip.Empty() &&
        (!ToLogical(dc->state, b.left, b.top, a) || !ToLogical(dc->state, b.right, b.bottom, c)))
        return ERROR;
    *lprect = RECT{std::min(a.x, c.x), std::min(a.y, c.y), std::max(a.x, c.x), std::max(a.y, c.y)};
    return clip.Complexity();
}

int WINAPI GetClipRgn(HDC hdc, HRGN hrgn) {
    auto lock = Lock();
    Dc* dc = Get<Dc>(hdc);
    RegionObject* r = Get<RegionObject>(hrgn);
    if (!dc || !r) return -1;
    if (!dc->state.clip) return 0;
    r->region = *dc->state.clip;
    return 1;
}

}  // extern "C"
