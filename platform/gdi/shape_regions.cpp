// Regions of shapes: each covers exactly the pixels the matching shape
// fills with the null pen, so hit tests and drawing agree.
#include "gdi/scan.h"
#include "gdi/shapes.h"
#include "win/errors.h"

using namespace plat::gdi;

namespace {

// Turns ellipses, rounded rectangles and polygons into region handles. Arguments are validated
// first, then the shape is scan converted by the span functions that drawing also uses, and the
// spans become a Region. That work needs only the arguments, so the lock is taken just before Add,
// which expects its caller to hold it.
HRGN Add(Region r) {
    auto o = std::make_unique<RegionObject>();
    o->region = std::move(r);
    return HandleAs<HRGN>(AddObject(std::move(o)));
}

// The box a null-pen shape fills: ordered, one pixel narrower and lower.
bool FillBox(int x1, int y1, int x2, int y2, Box& box) {
    // The range check comes first so that the subtraction below cannot overflow. Corners (0, 0)
    // and (10, 10) give the box 0, 0, 9, 9; equal x values give a width of -1, for which
    // EllipseSpans returns no spans.
    if (!InShapeRange(x1, y1) || !InShapeRange(x2, y2)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    box = Box{std::min(x1, x2), std::min(y1, y2), std::max(x1, x2) - 1, std::max(y1, y2) - 1};
    return true;
}

HRGN Polygons(const POINT* points, const int* counts, size_t polygons, int mode) {
    size_t total = 0;
    // PolygonSpans treats any mode other than WINDING as ALTERNATE, so unknown modes must be
    // refused here.
    if (mode != ALTERNATE && mode != WINDING) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    if (!ValidPolygons(points, counts, polygons, 3, total)) return nullptr;
    Region r = RegionOfSpans(PolygonSpans(points, counts, polygons, mode));
    auto lock = Lock();
    return Add(std::move(r));
}

}  // namespace

extern "C" {

HRGN WINAPI CreateEllipticRgn(int x1, int y1, int x2, int y2) {
    Box box;
    if (!FillBox(x1, y1, x2, y2, box)) return nullptr;
    Region r = RegionOfSpans(EllipseSpans(box));
    auto lock = Lock();
    return Add(std::move(r));
}

HRGN WINAPI CreateEllipticRgnIndirect(const RECT* lprect) {
    if (!lprect) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return CreateEllipticRgn(lprect->left, lprect->top, lprect->right, lprect->bottom);
}

HRGN WINAPI CreateRoundRectRgn(int x1, int y1, int x2, int y2, int w, int h) {
    Box box;
    if (!FillBox(x1, y1, x2, y2, box)) return nullptr;
    Region r = RegionOfSpans(RoundRectSpans(box, w, h));
    auto lock = Lock();
    return Add(std::move(r));
}

HRGN WINAPI CreatePolygonRgn(const POINT* pptl, int cPoint, int iMode) {
    // The count is passed as a one-entry array; ValidPolygons refuses it when it is below 3,
    // negative values included.
    return Polygons(pptl, &cPoint, 1, iMode);
}

HRGN WINAPI CreatePolyPolygonRgn(const POINT* pptl, const INT* pc, int cPoly, int iMode) {
    // Checked while still signed, because the cast would turn a negative count into a huge one.
    if (cPoly < 1) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return Polygons(pptl, pc, static_cast<size_t>(cPoly), iMode);
}

}  // extern "C"
