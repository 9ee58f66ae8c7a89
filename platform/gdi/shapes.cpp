// Filled and outlined shapes: Rectangle, Ellipse, RoundRect, Pie, Chord,
// Arc, Polygon and PolyPolygon. A bounding box's right and bottom are
// excluded: the outline runs on the box's edge pixels and the brush fills
// what is inside; with the null pen the fill covers the box one pixel
// narrower and lower.
#include "gdi/shapes.h"

#include <cmath>
#include <numbers>

#include "gdi/metafile.h"
#include "gdi/pens.h"
#include "win/errors.h"

namespace plat::gdi {

namespace {

// Draws filled and outlined shapes on a DC, or records the call when the handle is a metafile
// recorder. For drawing, the lock is taken, the DC resolved and the coordinates mapped to device
// pixels; the brush then fills and the pen paints over its edge. Curved shapes and polygons are
// filled as row spans limited to the clip's rows, while Rectangle fills a box directly. WithBox
// and DrawArc take the lock themselves, but DrawPolygons relies on its callers for it.
BOOL Refuse() {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
}

// Limits scan conversion to the rows of the clip's bounding box, so a huge shape costs only its
// visible rows.
RowRange RowsOf(const Dc& dc) {
    const Box b = EffectiveClip(dc).Bounds();
    return RowRange{b.top, b.bottom};
}

// The spans cut to the clip's columns: the per-pixel tests of a sector or
// chord then cost no more than the pixels that can be painted.
std::vector<Span> InClipColumns(const Dc& dc, const std::vector<Span>& spans) {
    const Box b = EffectiveClip(dc).Bounds();
    std::vector<Span> out;
    out.reserve(spans.size());
    for (const Span& s : spans) {
        const Span cut{s.y, std::max(s.x0, b.left), std::min(s.x1, b.right)};
        if (cut.x0 < cut.x1) out.push_back(cut);
    }
    return out;
}

// Fill spans never overlap: one span per row, or a polygon's rows between
// its crossings.
void Fill(const Dc& dc, const std::vector<Span>& spans) {
    // RopOfMix widens the two-operand mix to a three-operand code that ignores the source:
    // R2_COPYPEN is 13, its table 12 (binary 1100), and the result 0xF0, a plain pattern copy.
    PaintSpans(dc, spans, PaintOfBrush(dc, dc.state.brush), RopOfMix(dc.state.rop2));
}

void Outline(const Dc& dc, const PenDraw& pen, const std::vector<Span>& spans) {
    PaintSpans(dc, spans, pen.ink, pen.rop);
}

// The ring a pen of `width` draws around the curved shape `spansOf(box)`.
template <class F>
std::vector<Span> Ring(const Box& box, const PenDraw& pen, RowRange rows, F spansOf) {
    // OutlineOf looks at the rows above and below, so one extra row is made on each side. Without
    // them the first and last clipped rows would look like the shape's edge and be drawn solid.
    if (pen.width <= 1) return OutlineOf(spansOf(box, RowRange{rows.top - 1, rows.bottom + 1}));
    // An ordinary pen straddles the box edge: width 4 on a box from 0 to 100 gives an outer box
    // from -2 to 102 and an inner one from 2 to 98. An inside-frame pen keeps the outer box equal
    // to the shape's box.
    const int32_t out = pen.insideFrame ? 0 : pen.width / 2;
    const Box outer{box.left - out, box.top - out, box.right + out, box.bottom + out};
    // When the pen is wider than the box, the inner box turns inside out; an ellipse then has no
    // inner spans and the ring is the whole outer shape.
    const Box inner{outer.left + pen.width, outer.top + pen.width, outer.right - pen.width,
                    outer.bottom - pen.width};
    Region ring;
    Region::Combine(RegionOfSpans(spansOf(outer, rows)), RegionOfSpans(spansOf(inner, rows)),
                    RegionOp::Diff, ring);
    std::vector<Span> spans;
    // Region rectangles may be several rows tall, so they are cut back into one span per row.
    for (const Box& r : ring.Rects())
        for (int32_t y = r.top; y < r.bottom; ++y) spans.push_back(Span{y, r.left, r.right});
    return spans;
}

bool DeviceBox(const Dc& dc, int left, int top, int right, int bottom, Box& box) {
    // The range is tested before and after mapping, since the DC's transform can push acceptable
    // logical coordinates out of range. RectToDevice has to run before box is examined.
    if (!InShapeRange(left, top) || !InShapeRange(right, bottom) ||
        !RectToDevice(dc.state, left, top, right, bottom, box) ||
        !InShapeRange(box.left, box.top) || !InShapeRange(box.right, box.bottom)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    return true;
}

// An angle counter-clockwise on the screen (y grows downwards), in [0, 2 pi).
double AngleOf(double x, double y) {
    // Negating y makes angles grow counter-clockwise as seen: a point straight above the centre,
    // (0, -1), gives pi / 2.
    const double a = std::atan2(-y, x);
    return a < 0 ? a + 2 * std::numbers::pi : a;
}

enum class ArcKind { Arc, Chord, Pie };

// An elliptic arc from the start radial counter-clockwise to the end
// radial; equal radials give the whole ellipse.
struct Sweep {
    double cx, cy;          // the centre, doubled pixel-corner coordinates
    double start, extent;   // radians
    double sx, sy, ex, ey;  // the arc's end points on the ellipse, doubled

    Sweep(const Box& b, POINT s, POINT e) {
        // Doubling keeps the centre whole for odd sizes: a box from 0 to 9 has cx = 9, meaning
        // 4.5.
        cx = double(b.left) + b.right, cy = double(b.top) + b.bottom;
        const double a = double(b.right) - b.left, bb = double(b.bottom) - b.top;
        start = AngleOf(2.0 * s.x - cx, 2.0 * s.y - cy);
        const double end = AngleOf(2.0 * e.x - cx, 2.0 * e.y - cy);
        extent = end - start;
        // Brings the sweep into (0, 2 pi]: from 3 pi / 2 to pi / 2 the difference is -pi, which
        // becomes pi, and equal radials become a full turn.
        if (extent <= 0) extent += 2 * std::numbers::pi;
        auto onEllipse = [&](double angle, double& x, double& y) {
            const double c = std::cos(angle), sn = -std::sin(angle);
            // The distance from the centre to the ellipse along this angle. The box's full width
            // and height serve as semi-axes because the coordinates are doubled.
            const double k = 1.0 / std::sqrt(c * c / (a * a) + sn * sn / (bb * bb));
            x = cx + c * k, y = cy + sn * k;
        };
        onEllipse(start, sx, sy);
        onEllipse(end, ex, ey);
    }
    bool InSector(int32_t x, int32_t y) const {
        // Measured from the start radial so that sectors crossing angle 0 work: with the start at
        // 350 degrees, a pixel at 10 degrees gives -340, which wraps to 20.
        double d = AngleOf(2.0 * x + 1 - cx, 2.0 * y + 1 - cy) - start;
        if (d < 0) d += 2 * std::numbers::pi;
        return d <= extent;
    }
    // On the arc's side of the chord between its end points.
    bool InChord(int32_t x, int32_t y) const {
        // A full turn has coinciding end points, so there is no chord to test against.
        if (extent >= 2 * std::numbers::pi) return true;
        const double px = 2.0 * x + 1 - sx, py = 2.0 * y + 1 - sy;
        // The sign of a cross product tells the side. For an arc from the right end to the left
        // end, ex - sx is negative and ey - sy is about 0, so pixels above the chord (py negative)
        // pass.
        return (ex - sx) * py - (ey - sy) * px >= 0;
    }
    POINT Point(double x2, double y2) const {
        return POINT{static_cast<LONG>(std::lround(x2 / 2)),
                     static_cast<LONG>(std::lround(y2 / 2))};
    }
};

BOOL DrawArc(HDC hdc, int left, int top, int right, int bottom, int xs, int ys, int xe, int ye,
             ArcKind kind) {
    auto lock = Lock();
    Dc* dc = DrawingDc(hdc);
    if (!dc) return FALSE;
    Box box;
    POINT s, e;
    if (!DeviceBox(*dc, left, top, right, bottom, box)) return FALSE;
    if (!InShapeRange(xs, ys) || !InShapeRange(xe, ye) || !ToDevice(dc->state, xs, ys, s) ||
        !ToDevice(dc->state, xe, ye, e))
        return Refuse();
    PenDraw pen = PenOf(*dc);
    const RowRange rows = RowsOf(*dc);
    // Decided once from the full box, so fill and outline agree on whether the ellipse is
    // complete.
    const bool whole = Sweep(box, s, e).extent >= 2 * std::numbers::pi;
    if (kind != ArcKind::Arc) {
        const Box fillBox = pen.none ? Box{box.left, box.top, box.right - 1, box.bottom - 1} : box;
        // Without a pen the fill box shrinks and its centre shifts, so the fill needs its own
        // sweep.
        const Sweep sweep(fillBox, s, e);
        const std::vector<Span> ellipse = InClipColumns(*dc, EllipseSpans(fillBox, rows));
        Fill(*dc, whole ? ellipse
                  : kind == ArcKind::Pie
                      ? Filter(ellipse, [&](int32_t x, int32_t y) { return sweep.InSector(x, y); })
                      : Filter(ellipse, [&](int32_t x, int32_t y) { return sweep.InChord(x, y); }));
    }
    if (pen.none) return TRUE;
    const Sweep sweep(box, s, e);
    const std::vector<Span> ring = InClipColumns(
        *dc, Ring(box, pen, rows, [](const Box& b, RowRange r) { return EllipseSpans(b, r); }));
    // The curved part is cut by angle for all three kinds, chords included; the straight sides are
    // stroked separately below.
    Outline(*dc, pen, whole ? ring : Filter(ring, [&](int32_t x, int32_t y) {
        return sweep.InSector(x, y);
    }));
    if (whole || kind == ArcKind::Arc) return TRUE;
    // The straight sides run between pixel centres: doubled coordinates of
    // a centre are 2x + 1.
    const POINT from = sweep.Point(sweep.sx - 1, sweep.sy - 1),
                to = sweep.Point(sweep.ex - 1, sweep.ey - 1);
    if (kind == ArcKind::Chord) {
        Stroke(*dc, pen, {to, from}, false);
    } else {
        const POINT centre = sweep.Point(sweep.cx - 1, sweep.cy - 1);
        // Both radii go into one open line through the centre, so the pen follows the corner there
        // in a single stroke.
        Stroke(*dc, pen, {to, centre, from}, false);
    }
    return TRUE;
}

// A shape in a bounding box: its DC, device box and pen, handed to draw.
template <class F>
BOOL WithBox(HDC hdc, int left, int top, int right, int bottom, F draw) {
    // The lock stays held while draw runs, because draw uses the DC by reference.
    auto lock = Lock();
    Dc* dc = DrawingDc(hdc);
    Box box;
    if (!dc || !DeviceBox(*dc, left, top, right, bottom, box)) return FALSE;
    PenDraw pen = PenOf(*dc);
    draw(*dc, box, pen);
    return TRUE;
}

// A curved shape given by its spans: Ellipse and RoundRect.
template <class F>
BOOL DrawCurved(HDC hdc, int left, int top, int right, int bottom, F spansOf) {
    // spansOf is called with different boxes, the fill box and also the ring's outer and inner
    // ones, so it must derive the curve from the box it is given.
    return WithBox(
        hdc, left, top, right, bottom, [&](const Dc& dc, const Box& box, const PenDraw& pen) {
            const RowRange rows = RowsOf(dc);
            if (pen.none) {
                Fill(dc, spansOf(Box{box.left, box.top, box.right - 1, box.bottom - 1}, rows));
                return;
            }
            Fill(dc, spansOf(box, rows));
            // The ring comes after the fill, which also covers the edge pixels.
            Outline(dc, pen, Ring(box, pen, rows, spansOf));
        });
}

BOOL DrawPolygons(HDC hdc, const POINT* points, const int* counts, size_t polygons) {
    Dc* dc = DrawingDc(hdc);
    if (!dc) return FALSE;
    size_t total = 0;
    // Two points are enough here, unlike for regions: such a polygon fills nothing, as its two
    // edges cross each row at the same place, but its outline is still stroked. This check also
    // supplies total, which DevicePoints needs.
    if (!ValidPolygons(points, counts, polygons, 2, total)) return FALSE;
    std::vector<POINT> device;
    if (!DevicePoints(dc->state, points, total, device)) return FALSE;
    // All polygons are filled in one pass so that the fill mode sees their overlaps and holes
    // together; the outlines then follow one polygon at a time.
    Fill(*dc, PolygonSpans(device.data(), counts, polygons, dc->state.fillMode, RowsOf(*dc)));
    PenDraw pen = PenOf(*dc);
    size_t at = 0;
    for (size_t i = 0; i < polygons; ++i) {
        const size_t n = static_cast<size_t>(counts[i]);
        Stroke(*dc, pen,
               std::vector<POINT>(device.begin() + static_cast<ptrdiff_t>(at),
                                  device.begin() + static_cast<ptrdiff_t>(at + n)),
               true);
        at += n;
    }
    return TRUE;
}

}  // namespace

bool ValidPolygons(const POINT* points, const int* counts, size_t polygons, int minimum,
                   size_t& total) {
    total = 0;
    if (!points || !counts || polygons < 1 || polygons > kMaxShapePoints) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    for (size_t i = 0; i < polygons; ++i) {
        // Comparing with the remaining allowance keeps total within kMaxShapePoints, so neither
        // the sum nor the subtraction can wrap. The callers' minimum is positive, so negative
        // counts fail before the cast.
        if (counts[i] < minimum || static_cast<size_t>(counts[i]) > kMaxShapePoints - total) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return false;
        }
        total += static_cast<size_t>(counts[i]);
    }
    // Points are read only after all the counts have passed, because total decides how far to
    // read.
    for (size_t i = 0; i < total; ++i) {
        if (!InShapeRange(points[i].x, points[i].y)) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return false;
        }
    }
    return true;
}

}  // namespace plat::gdi

using namespace plat::gdi;

extern "C" {

BOOL WINAPI Rectangle(HDC hdc, int left, int top, int right, int bottom) {
    // Metafile records hold their parameters last to first, hence the reversed list here and in
    // the other recorded shapes.
    if (meta::IsRecorder(hdc)) return meta::Record(hdc, META_RECTANGLE, {bottom, right, top, left});
    return WithBox(hdc, left, top, right, bottom, [](const Dc& dc, const Box& box, PenDraw pen) {
        const Paint brush = PaintOfBrush(dc, dc.state.brush);
        const uint8_t rop = RopOfMix(dc.state.rop2);
        if (pen.none) {
            PaintBox(dc, Box{box.left, box.top, box.right - 1, box.bottom - 1}, brush, rop);
            return;
        }
        // Leaves out the one-pixel edge that belongs to the outline; a wider pen paints over part
        // of this fill.
        PaintBox(dc, Box{box.left + 1, box.top + 1, box.right - 1, box.bottom - 1}, brush, rop);
        // The outline's centre line: the edge pixels, or for an inside-frame
        // pen as far in as keeps the whole width inside the box.
        const int32_t in = pen.insideFrame ? pen.width / 2 : 0,
                      inEnd = pen.insideFrame ? (pen.width - 1) / 2 : 0;
        // For an inside-frame pen of width 4 and a box from 0 to 100, l is 2 and r is 98. An even
        // pen reaches two pixels left of its line and one right, so it covers 0 to 3 and 96 to 99.
        const int32_t l = box.left + in, t = box.top + in, r = box.right - 1 - inEnd,
                      b = box.bottom - 1 - inEnd;
        // A box too small to hold the pen's centre line gets no outline.
        if (l <= r && t <= b)
            Stroke(dc, pen, {POINT{l, t}, POINT{r, t}, POINT{r, b}, POINT{l, b}}, true);
    });
}

BOOL WINAPI Ellipse(HDC hdc, int left, int top, int right, int bottom) {
    if (meta::IsRecorder(hdc)) return meta::Record(hdc, META_ELLIPSE, {bottom, right, top, left});
    return DrawCurved(hdc, left, top, right, bottom,
                      [](const Box& b, RowRange r) { return EllipseSpans(b, r); });
}

BOOL WINAPI RoundRect(HDC hdc, int left, int top, int right, int bottom, int width, int height) {
    if (meta::IsRecorder(hdc))
        return meta::Record(hdc, META_ROUNDRECT, {height, width, bottom, right, top, left});
    // The corner size is captured unchanged, so the ring's outer and inner boxes are rounded by
    // the same ellipse.
    return DrawCurved(hdc, left, top, right, bottom, [&](const Box& b, RowRange r) {
        return RoundRectSpans(b, width, height, r);
    });
}

BOOL WINAPI Arc(HDC hdc, int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) {
    if (meta::IsRecorder(hdc)) return meta::Record(hdc, META_ARC, {y4, x4, y3, x3, y2, x2, y1, x1});
    return DrawArc(hdc, x1, y1, x2, y2, x3, y3, x4, y4, ArcKind::Arc);
}

BOOL WINAPI Chord(HDC hdc, int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) {
    if (meta::IsRecorder(hdc))
        return meta::Record(hdc, META_CHORD, {y4, x4, y3, x3, y2, x2, y1, x1});
    return DrawArc(hdc, x1, y1, x2, y2, x3, y3, x4, y4, ArcKind::Chord);
}

BOOL WINAPI Pie(HDC hdc, int left, int top, int right, int bottom, int xr1, int yr1, int xr2,
                int yr2) {
    if (meta::IsRecorder(hdc))
        return meta::Record(hdc, META_PIE, {yr2, xr2, yr1, xr1, bottom, right, top, left});
    return DrawArc(hdc, left, top, right, bottom, xr1, yr1, xr2, yr2, ArcKind::Pie);
}

BOOL WINAPI Polygon(HDC hdc, const POINT* apt, int cpt) {
    if (meta::IsRecorder(hdc)) return meta::RecordPoints(hdc, META_POLYGON, apt, cpt);
    // Taken here because DrawPolygons looks up the DC without locking.
    auto lock = Lock();
    return DrawPolygons(hdc, apt, &cpt, 1);
}

BOOL WINAPI PolyPolygon(HDC hdc, const POINT* apt, const INT* asz, int csz) {
    if (meta::IsRecorder(hdc)) return meta::RecordPolyPolygon(hdc, apt, asz, csz);
    auto lock = Lock();
    // A count below 1 is refused before the cast makes it unsigned.
    if (csz < 1) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return DrawPolygons(hdc, apt, asz, static_cast<size_t>(csz));
}

}  // extern "C"
