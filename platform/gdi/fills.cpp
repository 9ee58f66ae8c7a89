// Rectangle and region fills: FillRect, FrameRect, InvertRect, FillRgn,
// FrameRgn, InvertRgn and PaintRgn. Rectangles exclude their right and
// bottom; regions are in logical units.
#include "gdi/metafile.h"
#include "gdi/pens.h"
#include "win/errors.h"

using namespace plat::gdi;

namespace {

constexpr uint8_t kPatCopy = 0xF0, kDstInvert = 0x55;

bool DeviceRect(const Dc& dc, const RECT* rc, Box& box) {
    if (!rc || !RectToDevice(dc.state, rc->left, rc->top, rc->right, rc->bottom, box)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    return true;
}

// A logical-unit region in device units: each rectangle mapped. Only the
// part that can reach the clip is kept (the clip's bounds grown by margin
// device pixels each side, for calls whose result depends on the region's
// neighbourhood): painting goes through the clip anyway, and a region far
// larger than the target would otherwise cost time for pixels never shown.
bool DeviceRegion(const Dc& dc, const Region& logical, Region& out, int32_t marginX = 0,
                  int32_t marginY = 0) {
    const Box clip = EffectiveClip(dc).Bounds();
    const Box reach{clip.left - marginX, clip.top - marginY, clip.right + marginX,
                    clip.bottom + marginY};
    std::vector<Box> boxes;
    for (const Box& r : logical.Rects()) {
        Box b;
        if (!RectToDevice(dc.state, r.left, r.top, r.right, r.bottom, b)) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return false;
        }
        b = Box{std::max(b.left, reach.left), std::max(b.top, reach.top),
                std::min(b.right, reach.right), std::min(b.bottom, reach.bottom)};
        if (b.left < b.right && b.top < b.bottom) boxes.push_back(b);
    }
    out = Region::FromBoxes(boxes.data(), boxes.size());
    return true;
}

// The brush a fill call names; the null brush paints nothing.
bool BrushFor(const Dc& dc, HBRUSH hbr, Paint& paint) {
    if (!Get<Brush>(hbr)) return false;
    paint = PaintOfBrush(dc, hbr);
    return true;
}

// A rectangle call's DC, device box and brush, handed to f.
template <class F>
int WithBrushRect(HDC hdc, const RECT* rc, HBRUSH hbr, F f) {
    auto lock = Lock();
    Dc* dc = DrawingDc(hdc);
    Box box;
    Paint paint;
    if (!dc || !DeviceRect(*dc, rc, box) || !BrushFor(*dc, hbr, paint)) return FALSE;
    f(*dc, box, paint);
    return TRUE;
}

template <class F>
BOOL WithRegion(HDC hdc, HRGN hrgn, F f, int32_t marginX = 0, int32_t marginY = 0) {
    auto lock = Lock();
    Dc* dc = DrawingDc(hdc);
    const RegionObject* r = Get<RegionObject>(hrgn);
    Region device;
    if (!dc || !r || !DeviceRegion(*dc, r->region, device, marginX, marginY)) return FALSE;
    return f(*dc, device);
}

// On a metafile DC the rectangle calls are recorded as what they do: the
// brush selected, one pattern copy per filled rectangle (or an inversion),
// and the previous brush selected again.
BOOL RecordBrushRects(HDC hdc, HBRUSH hbr, const RECT* rects, size_t count, DWORD rop) {
    HGDIOBJ previous = hbr ? SelectObject(hdc, hbr) : nullptr;
    if (hbr && !previous) return FALSE;
    BOOL ok = TRUE;
    for (size_t i = 0; i < count; ++i) {
        const RECT& r = rects[i];
        ok = PatBlt(hdc, r.left, r.top, r.right - r.left, r.bottom - r.top, rop) && ok;
    }
    if (previous) SelectObject(hdc, previous);
    return ok;
}

// Whether a pixel is on the frame depends on the region up to the frame's
// width away, so the region is kept that far (and one more) past the clip.
int32_t FrameReach(int width) {
    return std::min(width, 1 << 28) + 1;
}

}  // namespace

extern "C" {

int WINAPI FillRect(HDC hDC, const RECT* lprc, HBRUSH hbr) {
    if (lprc && meta::IsRecorder(hDC)) return RecordBrushRects(hDC, hbr, lprc, 1, PATCOPY);
    return WithBrushRect(hDC, lprc, hbr, [](const Dc& dc, const Box& box, const Paint& paint) {
        PaintBox(dc, box, paint, kPatCopy);
    });
}

int WINAPI FrameRect(HDC hDC, const RECT* lprc, HBRUSH hbr) {
    if (lprc && meta::IsRecorder(hDC)) {
        const RECT& r = *lprc;
        const RECT sides[] = {{r.left, r.top, r.right, r.top + 1},
                              {r.left, r.bottom - 1, r.right, r.bottom},
                              {r.left, r.top + 1, r.left + 1, r.bottom - 1},
                              {r.right - 1, r.top + 1, r.right, r.bottom - 1}};
        return RecordBrushRects(hDC, hbr, sides, 4, PATCOPY);
    }
    return WithBrushRect(hDC, lprc, hbr, [](const Dc& dc, const Box& box, const Paint& paint) {
        Region frame;
        Region::Combine(Region(box),
                        Region(Box{box.left + 1, box.top + 1, box.right - 1, box.bottom - 1}),
                        RegionOp::Diff, frame);
        PaintRegion(dc, frame, paint, kPatCopy);
    });
}

BOOL WINAPI InvertRect(HDC hDC, const RECT* lprc) {
    if (lprc && meta::IsRecorder(hDC)) return RecordBrushRects(hDC, nullptr, lprc, 1, DSTINVERT);
    auto lock = Lock();
    Dc* dc = DrawingDc(hDC);
    Box box;
    if (!dc || !DeviceRect(*dc, lprc, box)) return FALSE;
    PaintBox(*dc, box, Paint{}, kDstInvert);
    return TRUE;
}

BOOL WINAPI FillRgn(HDC hdc, HRGN hrgn, HBRUSH hbr) {
    if (meta::IsRecorder(hdc)) return meta::RecordRegionCall(hdc, META_FILLREGION, hrgn, hbr, 0, 0);
    return WithRegion(hdc, hrgn, [&](const Dc& dc, const Region& area) {
        Paint paint;
        if (!BrushFor(dc, hbr, paint)) return FALSE;
        PaintRegion(dc, area, paint, kPatCopy);
        return TRUE;
    });
}

BOOL WINAPI PaintRgn(HDC hdc, HRGN hrgn) {
    if (meta::IsRecorder(hdc))
        return meta::RecordRegionCall(hdc, META_PAINTREGION, hrgn, nullptr, 0, 0);
    return WithRegion(hdc, hrgn, [&](const Dc& dc, const Region& area) {
        PaintRegion(dc, area, PaintOfBrush(dc, dc.state.brush), RopOfMix(dc.state.rop2));
        return TRUE;
    });
}

BOOL WINAPI InvertRgn(HDC hdc, HRGN hrgn) {
    if (meta::IsRecorder(hdc))
        return meta::RecordRegionCall(hdc, META_INVERTREGION, hrgn, nullptr, 0, 0);
    return WithRegion(hdc, hrgn, [&](const Dc& dc, const Region& area) {
        PaintRegion(dc, area, Paint{}, kDstInvert);
        return TRUE;
    });
}

// The frame is the region less the part that stays inside it when moved
// w pixels either way across and h either way down.
BOOL WINAPI FrameRgn(HDC hdc, HRGN hrgn, HBRUSH hbr, int w, int h) {
    if (meta::IsRecorder(hdc))
        return meta::RecordRegionCall(hdc, META_FRAMEREGION, hrgn, hbr, w, h);
    if (w < 0 || h < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return WithRegion(
        hdc, hrgn,
        [&](const Dc& dc, const Region& area) {
            Paint paint;
            if (!BrushFor(dc, hbr, paint)) return FALSE;
            Region inner = area;
            const POINT moves[4] = {{w, 0}, {-w, 0}, {0, h}, {0, -h}};
            for (const POINT& m : moves) {
                Region moved = area;
                if (!moved.Offset(m.x, m.y)) return FALSE;
                Region::Combine(inner, moved, RegionOp::And, inner);
            }
            Region frame;
            Region::Combine(area, inner, RegionOp::Diff, frame);
            PaintRegion(dc, frame, paint, kPatCopy);
            return TRUE;
        },
        FrameReach(w), FrameReach(h));
}

}  // extern "C"
