// Patterned drawing on high-resolution printers: an 8 x 8 pattern brush at
// several hundred dots per inch is a barely visible texture, so a patterned
// shape prints in two layers: the shape in the background colour at device
// resolution, then the pattern drawn into a one-bit bitmap in units of
// 1/72 inch and stretched onto the page with source AND destination.
#include "graphics/printer_patterns.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "graphics/clip_protocol.h"
#include "graphics/memory_bitmap.h"
#include "graphics/patterns.h"
#include "graphics/rect_ops.h"
#include "graphics/shapes.h"

namespace graphics {
namespace {

constexpr int kPatternUnitsPerInch = 72;

bool White(const RGBColor& c) {
    return (c.red >> 8) == 0xFF && (c.green >> 8) == 0xFF && (c.blue >> 8) == 0xFF;
}

// a x num / den rounded half away from zero, in 64 bits; den is not 0.
int64_t Scale(int64_t a, int64_t num, int64_t den) {
    const int64_t n = a * num;
    const int64_t q = (std::llabs(n) + std::llabs(den) / 2) / std::llabs(den);
    return (n < 0) != (den < 0) ? -q : q;
}

int Clamp32(int64_t v) {
    return static_cast<int>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

// The reference context's mapping as noted before the drawing, and the
// conversion of the port's local units into pattern units (1/72 inch) under
// the mapping the drawing switches to: the same origins, window extent 72
// and viewport extent LOGPIXELS. A port already in the anisotropic mode is
// taken to be in pattern units and nothing is converted.
class PatternUnits {
  public:
    explicit PatternUnits(HDC dc)
        : dc_(dc),
          mode_(GetMapMode(dc)),
          dpi_{GetDeviceCaps(dc, LOGPIXELSX), GetDeviceCaps(dc, LOGPIXELSY)} {
        GetWindowOrgEx(dc, &windowOrg_);
        GetViewportOrgEx(dc, &viewportOrg_);
        GetWindowExtEx(dc, &windowExt_);
        GetViewportExtEx(dc, &viewportExt_);
        convert_ = mode_ != MM_ANISOTROPIC && dpi_.cx > 0 && dpi_.cy > 0 && windowExt_.cx != 0 &&
                   windowExt_.cy != 0;
    }
    // Step into pattern units; the noted mapping comes back with the
    // extents when the drawing ends.
    void Enter() const {
        SetMapMode(dc_, MM_ANISOTROPIC);
        SetWindowExtEx(dc_, kPatternUnitsPerInch, kPatternUnitsPerInch, nullptr);
        SetViewportExtEx(dc_, dpi_.cx, dpi_.cy, nullptr);
    }
    void Leave() const {
        SetMapMode(dc_, mode_);
        SetWindowExtEx(dc_, windowExt_.cx, windowExt_.cy, nullptr);
        SetViewportExtEx(dc_, viewportExt_.cx, viewportExt_.cy, nullptr);
    }

    // A local point: to device pixels under the noted mapping, then to
    // pattern units under the new one.
    POINT Point(int x, int y) const {
        if (!convert_) return POINT{x, y};
        return POINT{
            Axis(x, windowOrg_.x, windowExt_.cx, viewportOrg_.x, viewportExt_.cx, dpi_.cx),
            Axis(y, windowOrg_.y, windowExt_.cy, viewportOrg_.y, viewportExt_.cy, dpi_.cy)};
    }
    // A length (a pen size, a corner size), at least 1 when it was not 0.
    POINT Size(int cx, int cy) const {
        if (!convert_) return POINT{cx, cy};
        auto length = [](int v, LONG wext, LONG vext, int dpi) {
            const int64_t device = Scale(v, vext, wext);
            const int64_t units = Scale(device, kPatternUnitsPerInch, dpi);
            return Clamp32(v != 0 && units == 0 ? (v > 0 ? 1 : -1) : units);
        };
        return POINT{length(cx, windowExt_.cx, viewportExt_.cx, dpi_.cx),
                     length(cy, windowExt_.cy, viewportExt_.cy, dpi_.cy)};
    }
    RECT Box(const RECT& r) const {
        const POINT a = Point(r.left, r.top), b = Point(r.right, r.bottom);
        return RECT{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
    }
    // A region of local units scaled rectangle by rectangle; the caller
    // deletes it.
    HRGN Region(HRGN region) const {
        HRGN out = CreateRectRgn(0, 0, 0, 0);
        const DWORD bytes = GetRegionData(region, 0, nullptr);
        if (bytes == 0) return out;
        std::vector<unsigned char> data(bytes);
        auto* rgn = reinterpret_cast<RGNDATA*>(data.data());
        if (GetRegionData(region, bytes, rgn) == 0) return out;
        const RECT* rects = reinterpret_cast<const RECT*>(rgn->Buffer);
        HRGN piece = CreateRectRgn(0, 0, 0, 0);
        for (DWORD i = 0; i < rgn->rdh.nCount; ++i) {
            const RECT r = Box(rects[i]);
            SetRectRgn(piece, r.left, r.top, r.right, r.bottom);
            CombineRgn(out, out, piece, RGN_OR);
        }
        DeleteObject(piece);
        return out;
    }

  private:
    static int Axis(int v, LONG worg, LONG wext, LONG vorg, LONG vext, int dpi) {
        const int64_t device = Scale(int64_t{v} - worg, vext, wext) + vorg;
        return Clamp32(Scale(device - vorg, kPatternUnitsPerInch, dpi) + worg);
    }

    HDC dc_;
    int mode_;
    SIZE dpi_;
    POINT windowOrg_{}, viewportOrg_{};
    SIZE windowExt_{1, 1}, viewportExt_{1, 1};
    bool convert_ = false;
};

// The first layer: the shape in the background colour at device resolution.
void BackgroundLayer(GrafPtr port, int16_t kind, const void* shape, HRGN region) {
    HBRUSH brush = CreateSolidBrush(port->backColour);
    if (kind == kPrinterRegionFrame) {
        FrameRgn(port->dc, region, brush, port->pnSize.width, port->pnSize.height);
    } else if (kind == kPrinterRegion) {
        FillRgn(port->dc, region, brush);
    } else {
        Selected withBrush(port->dc, brush);
        Selected withPen(port->dc, GetStockObject(NULL_PEN));
        if (kind == kPrinterPolygon) {
            const auto* polygon = static_cast<const PrinterPolygon*>(shape);
            Polygon(port->dc, polygon->points, polygon->count);
        } else {
            DeviceShape(port->dc, *static_cast<const Shape*>(shape), ExtraUnit(port));
        }
    }
    DeleteObject(brush);
}

// The pattern layer's geometry in pattern units: the box the shape covers,
// and what draws it into a bitmap whose origin lies at `at`.
struct PatternShape {
    RECT box{};
    int16_t kind = 0;
    Shape shape{};
    std::vector<POINT> points;
    HRGN region = nullptr;  // kinds 5 and 6
    POINT frame{};          // kind 5: frame width and height
};

Shape ScaledShape(const PatternUnits& units, const Shape& s) {
    const RECT box = units.Box(RECT{s.rect.left, s.rect.top, s.rect.right, s.rect.bottom});
    Shape out = s;
    auto narrow = [](LONG v) { return static_cast<int16_t>(std::clamp<LONG>(v, -32768, 32767)); };
    out.rect = Rect{narrow(box.left), narrow(box.top), narrow(box.right), narrow(box.bottom)};
    out.corner = units.Size(s.corner.x, s.corner.y);
    return out;
}

void DrawIntoBitmap(HDC dc, const PatternShape& p, POINT at) {
    switch (p.kind) {
        case kPrinterRegionFrame:
        case kPrinterRegion: {
            HBRUSH brush = static_cast<HBRUSH>(GetCurrentObject(dc, OBJ_BRUSH));
            OffsetRgn(p.region, -at.x, -at.y);
            if (p.kind == kPrinterRegionFrame)
                FrameRgn(dc, p.region, brush, p.frame.x, p.frame.y);
            else
                FillRgn(dc, p.region, brush);
            OffsetRgn(p.region, at.x, at.y);
            break;
        }
        case kPrinterPolygon: {
            std::vector<POINT> moved(p.points);
            for (POINT& q : moved) q = POINT{q.x - at.x, q.y - at.y};
            Polygon(dc, moved.data(), static_cast<int>(moved.size()));
            break;
        }
        default:
            // One pattern unit more right and below: the null pen leaves
            // them out, and the box is covered whole.
            DeviceShape(dc, p.shape, POINT{1, 1}, at);
    }
}

// The second layer, copied with source AND destination: the set bits of the one-bit bitmap take the
// text colour and the clear bits the background colour; the mapping stretches each bitmap pixel
// over LOGPIXELS / 72 device pixels.
void PatternLayer(GrafPtr port, const Pattern& pattern, const PatternShape& p) {
    // Only the part of the box inside the clip is made: a huge shape clipped
    // to a page allocates no more than the page.
    RECT clip{};
    if (GetClipBox(port->dc, &clip) == ERROR) return;
    RECT area{};
    if (!SectRect32(p.box, clip, &area)) return;
    const int width = area.right - area.left, height = area.bottom - area.top;
    MemoryBitmap bitmap(port->dc, width, height, true);
    if (!bitmap.ok()) return;
    // The pattern keeps the phase of the page: pattern unit x of the page
    // shows pattern column x mod 8, wherever the bitmap starts.
    const int phaseX = ((area.left % 8) + 8) % 8, phaseY = ((area.top % 8) + 8) % 8;
    SetBrushOrgEx(bitmap.dc(), (8 - phaseX) % 8, (8 - phaseY) % 8, nullptr);
    HBRUSH brush = PatternBrush(pattern);
    if (!brush) return;
    {
        Selected withBrush(bitmap.dc(), brush);
        Selected withPen(bitmap.dc(), GetStockObject(NULL_PEN));
        DrawIntoBitmap(bitmap.dc(), p, POINT{area.left, area.top});
    }
    DeleteObject(brush);
    StretchBlt(port->dc, area.left, area.top, width, height, bitmap.dc(), 0, 0, width, height,
               SRCAND);
}

RECT PointsBox(const std::vector<POINT>& points) {
    if (points.empty()) return RECT{};
    RECT box{points[0].x, points[0].y, points[0].x, points[0].y};
    for (const POINT& q : points) {
        box.left = std::min(box.left, q.x), box.right = std::max(box.right, q.x);
        box.top = std::min(box.top, q.y), box.bottom = std::max(box.bottom, q.y);
    }
    return box;
}

// The pattern layer's shape in pattern units. A region frame of a
// rectangle, oval or round rectangle gets a new region of the converted box
// in the caller's variable (the old one is deleted here, the new one by the
// caller); other regions are scaled into a copy deleted after the drawing.
PatternShape ToPatternUnits(const PatternUnits& units, int16_t kind, void* shape, int16_t frameKind,
                            POINT corner, GrafPtr port) {
    PatternShape p;
    p.kind = kind;
    if (kind == kPrinterPolygon) {
        const auto* polygon = static_cast<const PrinterPolygon*>(shape);
        for (int i = 0; i < polygon->count; ++i)
            p.points.push_back(units.Point(polygon->points[i].x, polygon->points[i].y));
        p.box = PointsBox(p.points);
    } else if (kind == kPrinterRegionFrame && frameKind != kFrameRegion) {
        auto* variable = static_cast<HRGN*>(shape);
        RECT box{};
        GetRgnBox(*variable, &box);
        p.box = units.Box(box);
        const POINT c = units.Size(corner.x, corner.y);
        HRGN replaced =
            frameKind == kFrameOval ? CreateEllipticRgnIndirect(&p.box)
            : frameKind == kFrameRoundRect
                ? CreateRoundRectRgn(p.box.left, p.box.top, p.box.right, p.box.bottom, c.x, c.y)
                : CreateRectRgnIndirect(&p.box);
        DeleteObject(*variable);
        *variable = replaced;
        p.region = replaced;
    } else if (kind == kPrinterRegionFrame || kind == kPrinterRegion) {
        p.region = units.Region(*static_cast<HRGN*>(shape));
        GetRgnBox(p.region, &p.box);
    } else {
        p.shape = ScaledShape(units, *static_cast<const Shape*>(shape));
        p.box = RECT{p.shape.rect.left, p.shape.rect.top, p.shape.rect.right, p.shape.rect.bottom};
    }
    if (kind == kPrinterRegionFrame) p.frame = units.Size(port->pnSize.width, port->pnSize.height);
    return p;
}

}  // namespace

bool UsePrinterPatternPath(GrafPtr port, const Pattern& pattern) {
    if (!port->highResolution) return false;
    if (SamePattern(pattern, kBlackPattern) || SamePattern(pattern, kWhitePattern)) return false;
    return !(White(port->rgbFgColor) && White(port->rgbBkColor));
}

void DrawPatternOnPrinter(GrafPtr port, int16_t kind, const Pattern& pattern, void* shape,
                          int16_t frameKind, POINT corner) {
    PortDrawing drawing(port);
    const PatternUnits units(port->refDC);
    const bool regionKind = kind == kPrinterRegionFrame || kind == kPrinterRegion;
    BackgroundLayer(port, kind, shape, regionKind ? *static_cast<HRGN*>(shape) : nullptr);
    units.Enter();
    PatternShape p = ToPatternUnits(units, kind, shape, frameKind, corner, port);
    PatternLayer(port, pattern, p);
    const bool ownCopy = regionKind && !(kind == kPrinterRegionFrame && frameKind != kFrameRegion);
    if (ownCopy) DeleteObject(p.region);
    units.Leave();
}

}  // namespace graphics
