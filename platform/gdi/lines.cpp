// Pens and lines: MoveToEx's companions LineTo, Polyline, PolylineTo and
// PolyPolyline.
#include <algorithm>
#include <cstdlib>

#include "gdi/metafile.h"
#include "gdi/pens.h"
#include "plat/assert.h"
#include "win/errors.h"

namespace plat::gdi {

namespace {

// Dash patterns of one-pixel pens, in device pixels: on, off, on, off, ...
struct Dashes {
    // Even indexes are on, odd ones off; entries from `count` on are unused zeros.
    int lengths[6];
    int count;
};
constexpr Dashes kDashes[] = {
    {{18, 6}, 2},             // PS_DASH
    {{3, 3}, 2},              // PS_DOT
    {{9, 6, 3, 6}, 4},        // PS_DASHDOT
    {{9, 3, 3, 3, 3, 3}, 6},  // PS_DASHDOTDOT
};

// Whether step `at` of a line falls on a dash. Styles outside PS_DASH to PS_DASHDOTDOT are solid.
// For PS_DASHDOT the period is 24: step 17 passes the 9 on (8 left) and the 6 off (2 left), then
// lands in the 3 on, so it is drawn.
bool OnDash(int style, int at) {
    if (style < PS_DASH || style > PS_DASHDOTDOT) return true;
    const Dashes& d = kDashes[style - PS_DASH];
    int period = 0;
    for (int i = 0; i < d.count; ++i) period += d.lengths[i];
    at %= period;
    for (int i = 0; i < d.count; ++i) {
        if (at < d.lengths[i]) return i % 2 == 0;
        at -= d.lengths[i];
    }
    return true;
}

// Writes single pixels through the clip.
class Plotter {
  public:
    // TargetAndClip fills clip_ as well as giving the target. Only the rows shared by the clip and
    // the line's bounds are opened. With a one-rectangle clip, area_ is the exact overlap, so Put
    // can skip the region test.
    Plotter(const Dc& dc, const Box& bounds) : target_(TargetAndClip(dc, clip_)) {
        Region area;
        Region::Combine(clip_, Region(bounds), RegionOp::And, area);
        area_ = area.Bounds();
        simple_ = clip_.Rects().size() == 1;
        if (!area.Empty()) surface_ = target_.Open(area_.top, area_.bottom);
        QX_ASSERT(area.Empty() || surface_.Holds(area_));  // the clip lies on the surface
    }
    // Writes back the same rows the constructor opened; without this a DIB section worked on
    // through a copy would not change. Nothing was opened if the line lies outside the clip.
    ~Plotter() {
        if (surface_.pixels) target_.Store(area_.top, area_.bottom);
    }
    void Put(int32_t x, int32_t y, uint8_t rop, uint32_t pixel) {
        if (x < area_.left || x >= area_.right || y < area_.top || y >= area_.bottom) return;
        if (!simple_ && !clip_.Contains(x, y)) return;
        uint32_t& d = surface_.At(x, y);
        // 0xF0 stores the pen's pixel as it is; other codes combine it with the pixel already
        // there, so plotting a point twice can change the result.
        d = rop == 0xF0 ? pixel : EvalRop(rop, pixel, 0, d) & kPixelMask;
    }

  private:
    Region clip_;  // before target_, which is made with it
    Target target_;
    Box area_;
    bool simple_ = true;
    Surface surface_;
};

// Right and bottom are exclusive, hence the + 1: points (2, 3) and (5, 3) with margin 0 give {2,
// 3, 6, 4}. An empty list would give an inside-out box; Stroke returns before that can happen.
Box BoundsOf(const std::vector<POINT>& points, int margin) {
    Box b{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
    for (const POINT& p : points) {
        b.left = std::min(b.left, p.x - margin);
        b.top = std::min(b.top, p.y - margin);
        b.right = std::max(b.right, p.x + margin + 1);
        b.bottom = std::max(b.bottom, p.y + margin + 1);
    }
    return b;
}

// Draws from a up to but not including b, so that consecutive segments plot their joint once; with
// a equal to b nothing is drawn.
void ThinLine(Plotter& out, PenDraw& pen, POINT a, POINT b) {
    int64_t x = a.x, y = a.y;
    // Widened to 64 bits before subtracting, so that distant ends cannot overflow.
    const int64_t dx = std::abs(int64_t{b.x} - a.x), dy = -std::abs(int64_t{b.y} - a.y);
    const int sx = a.x < b.x ? 1 : -1, sy = a.y < b.y ? 1 : -1;
    int64_t err = dx + dy;
    while (x != b.x || y != b.y) {
        if (OnDash(pen.style, pen.styleAt))
            out.Put(static_cast<int32_t>(x), static_cast<int32_t>(y), pen.rop, pen.ink.pixel);
        else if (pen.opaqueGaps)
            out.Put(static_cast<int32_t>(x), static_cast<int32_t>(y), pen.rop, pen.gap.pixel);
        // Counts gaps and clipped pixels too, so the dashes stay in place whatever part of the
        // line is visible.
        ++pen.styleAt;
        // Bresenham's error term, good for all directions; both tests use the same e2, so a step
        // may move x, y or both. From (0, 0) to (3, 1), err starts at 2 and the pixels are (0, 0),
        // (1, 0) and (2, 1).
        const int64_t e2 = 2 * err;
        if (e2 >= dy) err += dy, x += sx;
        if (e2 <= dx) err += dx, y += sy;
    }
}

}  // namespace

PenDraw PenOf(const Dc& dc) {
    PenDraw pen;
    const Pen* p = static_cast<const Pen*>(FindObject(dc.state.pen));
    QX_ASSERT(p && p->type == OBJ_PEN);  // a selected pen cannot be deleted
    if (p->log.lopnStyle == PS_NULL) {
        pen.none = true;
        return pen;
    }
    const DcState& s = dc.state;
    pen.style = static_cast<int>(p->log.lopnStyle);
    // PS_INSIDEFRAME lies beyond the dashed styles, so OnDash takes it as solid.
    pen.insideFrame = pen.style == PS_INSIDEFRAME;
    // The width follows the horizontal scale only, sign ignored, and is cut to whole pixels, then
    // raised to at least 1: width 2 at 96 / 254 gives 0 and so becomes 1.
    const int64_t w =
        s.windowExt.cx ? std::abs(int64_t{p->log.lopnWidth.x} * s.viewportExt.cx / s.windowExt.cx)
                       : 0;
    pen.width = static_cast<int>(std::clamp<int64_t>(w, 1, kMaxShapeCoordinate));
    pen.ink = SolidPaint(dc, p->log.lopnColor);
    pen.gap = SolidPaint(dc, s.bkColor);
    pen.opaqueGaps = s.bkMode == OPAQUE;
    pen.rop = RopOfMix(s.rop2);
    return pen;
}

// Takes device points. The pen is changed: its styleAt runs on from segment to segment, so dashes
// continue round corners.
void Stroke(const Dc& dc, PenDraw& pen, const std::vector<POINT>& points, bool closed) {
    if (pen.none || points.empty()) return;
    std::vector<POINT> path = points;
    if (closed) path.push_back(points.front());
    if (pen.width <= 1) {
        Plotter out(dc, BoundsOf(path, 0));
        // The last point of an open path stays unpainted, and a lone point draws nothing. A closed
        // path returns to its first point, already plotted as the start.
        for (size_t i = 0; i + 1 < path.size(); ++i) ThinLine(out, pen, path[i], path[i + 1]);
        return;
    }
    // Wide pens are solid whatever their style: round ends and joins, each
    // pixel drawn once.
    const Region clipBounds(EffectiveClip(dc).Bounds());
    // Limits the spans to rows the clip can show, so a segment reaching far outside costs no more
    // than its visible rows.
    const RowRange rows{clipBounds.Bounds().top, clipBounds.Bounds().bottom};
    std::vector<Span> spans;
    for (size_t i = 0; i + 1 < path.size(); ++i)
        WideSegmentSpans(path[i], path[i + 1], pen.width, spans, rows);
    // A lone point has no segment, so it is drawn as one of zero length. When closed, it was
    // doubled above and the loop has handled it.
    if (path.size() == 1) WideSegmentSpans(path[0], path[0], pen.width, spans, rows);
    PaintRegion(dc, RegionOfSpans(std::move(spans)), pen.ink, pen.rop);
}

// Range is checked before and after mapping, as scaling can push a modest logical point out of
// range. Callers convert all their points before drawing, so one bad point means nothing is drawn.
// On failure `out` is partly filled.
bool DevicePoints(const DcState& s, const POINT* points, size_t count, std::vector<POINT>& out) {
    out.resize(count);
    for (size_t i = 0; i < count; ++i) {
        if (!InShapeRange(points[i].x, points[i].y) ||
            !ToDevice(s, points[i].x, points[i].y, out[i]) || !InShapeRange(out[i].x, out[i].y)) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return false;
        }
    }
    return true;
}

// The caller must hold Lock for as long as it uses the pointer. An information context gives
// nullptr with no error set here.
Dc* DrawingDc(HDC hdc) {
    Dc* dc = Get<Dc>(hdc);
    return dc && !dc->information ? dc : nullptr;
}

}  // namespace plat::gdi

using namespace plat::gdi;

namespace {

BOOL Refuse() {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
}

}  // namespace

extern "C" {

BOOL WINAPI LineTo(HDC hdc, int x, int y) {
    // Metafile parameters go in reverse order, y before x.
    if (meta::IsRecorder(hdc)) return meta::Record(hdc, META_LINETO, {y, x});
    auto lock = Lock();
    Dc* dc = DrawingDc(hdc);
    if (!dc) return FALSE;
    const POINT ends[2] = {dc->state.position, POINT{x, y}};
    std::vector<POINT> device;
    if (!DevicePoints(dc->state, ends, 2, device)) return FALSE;
    PenDraw pen = PenOf(*dc);
    Stroke(*dc, pen, device, false);
    // The position is kept in logical units and moves only on success, but also with a null pen,
    // for which Stroke does nothing.
    dc->state.position = POINT{x, y};
    return TRUE;
}

BOOL WINAPI Polyline(HDC hdc, const POINT* apt, int cpt) {
    if (meta::IsRecorder(hdc)) return meta::RecordPoints(hdc, META_POLYLINE, apt, cpt);
    auto lock = Lock();
    Dc* dc = DrawingDc(hdc);
    if (!dc) return FALSE;
    // The negative case must be ruled out before the cast to size_t, which would make it huge.
    if (!apt || cpt < 2 || static_cast<size_t>(cpt) > kMaxShapePoints) return Refuse();
    std::vector<POINT> device;
    if (!DevicePoints(dc->state, apt, static_cast<size_t>(cpt), device)) return FALSE;
    PenDraw pen = PenOf(*dc);
    Stroke(*dc, pen, device, false);
    return TRUE;
}

BOOL WINAPI PolylineTo(HDC hdc, const POINT* apt, DWORD cpt) {
    auto lock = Lock();
    Dc* dc = DrawingDc(hdc);
    if (!dc) return FALSE;
    if (!apt || cpt < 1 || cpt > kMaxShapePoints) return Refuse();
    // The line starts at the current position, so one point is enough here where Polyline needs
    // two.
    std::vector<POINT> logical{dc->state.position};
    logical.insert(logical.end(), apt, apt + cpt);
    std::vector<POINT> device;
    if (!DevicePoints(dc->state, logical.data(), logical.size(), device)) return FALSE;
    PenDraw pen = PenOf(*dc);
    Stroke(*dc, pen, device, false);
    dc->state.position = apt[cpt - 1];
    return TRUE;
}

BOOL WINAPI PolyPolyline(HDC hdc, const POINT* apt, const DWORD* asz, DWORD csz) {
    auto lock = Lock();
    Dc* dc = DrawingDc(hdc);
    if (!dc) return FALSE;
    if (!apt || !asz || csz < 1 || csz > kMaxShapePoints) return Refuse();
    size_t total = 0;
    for (DWORD i = 0; i < csz; ++i) {
        // Capping each count as well as csz keeps the sum from overflowing before it is compared
        // with the limit.
        if (asz[i] < 2 || asz[i] > kMaxShapePoints) return Refuse();
        total += asz[i];
    }
    if (total > kMaxShapePoints) return Refuse();
    std::vector<POINT> device;
    if (!DevicePoints(dc->state, apt, total, device)) return FALSE;
    // One pen serves all the polylines, so the dash pattern carries on from one into the next.
    PenDraw pen = PenOf(*dc);
    size_t at = 0;
    for (DWORD i = 0; i < csz; ++i) {
        const std::vector<POINT> part(device.begin() + static_cast<ptrdiff_t>(at),
                                      device.begin() + static_cast<ptrdiff_t>(at + asz[i]));
        Stroke(*dc, pen, part, false);
        at += asz[i];
    }
    return TRUE;
}

}  // extern "C"
