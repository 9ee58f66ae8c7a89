// Brushes and pens realised for a DC's target, and painting regions and
// spans through the DC's clip.
#include <algorithm>
#include <cstring>
#include <optional>

#include "gdi/display.h"
#include "gdi/raster.h"
#include "plat/assert.h"

namespace plat::gdi {

namespace {

constexpr int kHatchSide = 8;

int32_t Wrap(int64_t v, int n) {
    const int64_t m = v % n;
    return static_cast<int32_t>(m < 0 ? m + n : m);
}

// Whether a hatch's line passes through pattern pixel (x, y).
bool HatchLine(ULONG_PTR style, int x, int y) {
    const bool h = y == kHatchSide - 1, v = x == kHatchSide - 1;
    const bool f = x == y, b = x + y == kHatchSide - 1;
    switch (style) {
        case HS_HORIZONTAL:
            return h;
        case HS_VERTICAL:
            return v;
        case HS_FDIAGONAL:
            return f;
        case HS_BDIAGONAL:
            return b;
        case HS_CROSS:
            return h || v;
        default:
            return f || b;  // HS_DIAGCROSS
    }
}

}  // namespace

void Paint::Row(int32_t x, int32_t y, int n, uint32_t* out) const {
    const uint32_t* row =
        pattern.data() + static_cast<size_t>(Wrap(int64_t{y} - origin.y, height)) * width;
    int32_t px = Wrap(int64_t{x} - origin.x, width);
    // One period, then the row so far copied after itself (still periodic).
    const int first = std::min(n, width);
    for (int i = 0; i < first; ++i) {
        out[i] = row[px];
        if (++px == width) px = 0;
    }
    for (int done = first; done < n;) {
        const int more = std::min(done, n - done);
        std::memcpy(out + done, out, static_cast<size_t>(more) * sizeof *out);
        done += more;
    }
}

bool Paint::Kept(int32_t x, int32_t y) const {
    return !keep.empty() && keep[static_cast<size_t>(Wrap(int64_t{y} - origin.y, height)) * width +
                                 static_cast<size_t>(Wrap(int64_t{x} - origin.x, width))];
}

Paint SolidPaint(const Dc& dc, COLORREF color) {
    Paint p;
    p.pixel = TargetFormatOf(dc).Snap(ResolveColour(dc, color));
    return p;
}

Paint PaintOfBrush(const Dc& dc, HGDIOBJ handle) {
    Paint p;
    const Brush* b = static_cast<const Brush*>(FindObject(handle));
    // The DC's selected brush, which cannot be deleted, or one the caller
    // has looked up.
    QX_ASSERT(b && b->type == OBJ_BRUSH);
    if (b->log.lbStyle == BS_NULL) {
        p.none = true;
        return p;
    }
    const Target t = TargetFormatOf(dc);
    if (b->log.lbStyle == BS_SOLID) {
        p.pixel = t.Snap(ResolveColour(dc, b->log.lbColor));
        return p;
    }
    p.origin = dc.state.brushOrg;
    const uint32_t text = t.Snap(ResolveColour(dc, dc.state.textColor));
    const uint32_t back = t.Snap(ResolveColour(dc, dc.state.bkColor));
    switch (b->log.lbStyle) {
        case BS_HATCHED: {
            const uint32_t fore = t.Snap(ResolveColour(dc, b->log.lbColor));
            p.width = p.height = kHatchSide;
            for (int y = 0; y < kHatchSide; ++y)
                for (int x = 0; x < kHatchSide; ++x) {
                    const bool line = HatchLine(b->log.lbHatch, x, y);
                    p.pattern.push_back(line ? fore : back);
                    if (dc.state.bkMode == TRANSPARENT) p.keep.push_back(!line);
                }
            break;
        }
        default:  // pattern and DIB pattern brushes
            p.width = b->patternWidth;
            p.height = b->patternHeight;
            if (p.width <= 0 || p.height <= 0) {
                p.none = true;
                break;
            }
            p.pattern.reserve(b->pattern.size());
            for (const uint32_t c : b->pattern)
                p.pattern.push_back(b->monoPattern ? (c ? back : text) : t.Snap(c));
            break;
    }
    return p;
}

Region RegionOfSpans(std::vector<Span> spans) {
    // Scan conversion mostly hands spans over in order already.
    const auto scanOrder = [](const Span& a, const Span& b) {
        return a.y != b.y ? a.y < b.y : a.x0 < b.x0;
    };
    if (!std::is_sorted(spans.begin(), spans.end(), scanOrder))
        std::sort(spans.begin(), spans.end(), scanOrder);
    // Rows of merged runs, then rows with the same runs joined into bands.
    std::vector<Box> rects;
    size_t bandStart = 0, previousBand = SIZE_MAX;
    auto closeBand = [&](size_t end) {
        // rects[bandStart, end) is one row; join it with the band above when
        // that band ends here and has the same runs.
        if (previousBand != SIZE_MAX && rects[previousBand].bottom == rects[bandStart].top &&
            end - bandStart == bandStart - previousBand &&
            std::equal(rects.begin() + static_cast<ptrdiff_t>(bandStart),
                       rects.begin() + static_cast<ptrdiff_t>(end),
                       rects.begin() + static_cast<ptrdiff_t>(previousBand),
                       [](const Box& a, const Box& b) {
                           return a.left == b.left && a.right == b.right;
                       })) {
            for (size_t i = previousBand; i < bandStart; ++i)
                rects[i].bottom = rects[bandStart].bottom;
            rects.resize(bandStart);
            bandStart = previousBand;
        } else {
            previousBand = bandStart;
        }
        bandStart = rects.size();
    };
    for (size_t i = 0; i < spans.size(); ++i) {
        const Span& s = spans[i];
        if (s.x0 >= s.x1) continue;
        if (bandStart < rects.size() && rects[bandStart].top != s.y) closeBand(rects.size());
        if (bandStart < rects.size() && rects.back().right >= s.x0) {
            rects.back().right = std::max(rects.back().right, s.x1);
        } else {
            rects.push_back(Box{s.x0, s.y, s.x1, s.y + 1});
        }
    }
    if (bandStart < rects.size()) closeBand(rects.size());
    Region r;
    [[maybe_unused]] const bool canonical = r.AdoptCanonical(std::move(rects));
    QX_ASSERT(canonical);  // sorted, merged within rows, equal rows joined
    return r;
}

namespace {

// Paints runs of pixels one row at a time with a paint under a rop.
class RowPainter {
  public:
    RowPainter(const Paint& paint, uint8_t rop) : paint_(paint), rop_(rop) {}

    // Pixels [x, x + n) of device row y, at dst.
    void Run(uint32_t* dst, int32_t x, int32_t y, int n) {
        if (!paint_.keep.empty()) before_.assign(dst, dst + n);
        if (paint_.Solid()) {
            ApplyRop(rop_, dst, nullptr, nullptr, paint_.pixel, n);
        } else if (rop_ == 0xF0) {
            paint_.Row(x, y, n, dst);
        } else {
            row_.resize(static_cast<size_t>(n));
            paint_.Row(x, y, n, row_.data());
            ApplyRop(rop_, dst, nullptr, row_.data(), 0, n);
        }
        if (!paint_.keep.empty())
            for (int i = 0; i < n; ++i)
                if (paint_.Kept(x + i, y)) dst[i] = before_[static_cast<size_t>(i)];
    }

  private:
    const Paint& paint_;
    uint8_t rop_;
    std::vector<uint32_t> row_, before_;
};

// The rows [top, bottom) that spans running row by row from the top, left
// to right within a row, none overlapping another, cover (empty ones
// aside); nothing when they do not run so.
struct SpanRows {
    int64_t top = 0, bottom = 0;
};
std::optional<SpanRows> RowsInScanOrder(const std::vector<Span>& spans) {
    const Span* first = nullptr;
    const Span* last = nullptr;
    for (const Span& s : spans) {
        if (s.x0 >= s.x1) continue;
        if (last && (s.y < last->y || (s.y == last->y && s.x0 < last->x1))) return std::nullopt;
        if (!first) first = &s;
        last = &s;
    }
    if (!first) return SpanRows{};
    return SpanRows{first->y, int64_t{last->y} + 1};
}

}  // namespace

namespace {

// Paints disjoint device boxes that lie inside the target's clip; bounds
// holds them all and is what is opened and stored.
void PaintBoxes(const Target& t, const Box* boxes, size_t count, const Box& bounds,
                const Paint& paint, uint8_t rop) {
    const Surface s = t.Open(bounds.top, bounds.bottom);
    QX_ASSERT(s.Holds(bounds));          // the clip lies on the surface
    if (paint.Solid() && rop == 0xF0) {  // PATCOPY
        // One colour copied: whole boxes at a time, no painter.
        for (const Box* r = boxes; r < boxes + count; ++r)
            FillRows(s.Row(r->top) + r->left, s.stride, r->bottom - r->top, r->right - r->left,
                     paint.pixel & kPixelMask);
    } else {
        RowPainter painter(paint, rop);
        for (const Box* r = boxes; r < boxes + count; ++r)
            for (int32_t y = r->top; y < r->bottom; ++y)
                painter.Run(s.Row(y) + r->left, r->left, y, r->right - r->left);
    }
    t.Store(bounds.top, bounds.bottom);
}

// What of `region` the clip holds, painted.
void PaintThroughClip(const Target& t, const Region& region, const Region& clip, const Paint& paint,
                      uint8_t rop) {
    Region area;
    Region::Combine(region, clip, RegionOp::And, area);
    if (area.Empty()) return;
    PaintBoxes(t, area.Rects().data(), area.Rects().size(), area.Bounds(), paint, rop);
}

}  // namespace

void PaintRegion(const Dc& dc, const Region& region, const Paint& paint, uint8_t rop) {
    if (paint.none || region.Empty()) return;
    Region clip;
    const Target t = TargetAndClip(dc, clip);
    PaintThroughClip(t, region, clip, paint, rop);
}

void PaintBox(const Dc& dc, const Box& box, const Paint& paint, uint8_t rop) {
    if (paint.none || box.Empty()) return;
    ClipParts clip;
    const Target t = TargetAndClipParts(dc, clip);
    // The box cut by each part of the clip that is one rectangle (a window
    // nothing covers, a rectangular clip) without making regions; a region
    // only once a part has more.
    // (A window DC's visible region may reach past the window: a child
    // drawing with its parent's clip.)
    Box area = box;
    const auto within = [&area](const Box& c) {
        area = Box{std::max(area.left, c.left), std::max(area.top, c.top),
                   std::min(area.right, c.right), std::min(area.bottom, c.bottom)};
    };
    if (!clip.parts[0]) within(Box{0, 0, t.width, t.height});
    std::optional<Region> cut;
    for (const Region* part : clip.parts) {
        if (!part) continue;
        if (cut) {
            Region::Combine(*cut, *part, RegionOp::And, *cut);
        } else if (part->Rects().size() == 1) {
            within(part->Rects().front());
        } else if (part->Empty()) {
            return;
        } else {
            cut.emplace(area);
            Region::Combine(*cut, *part, RegionOp::And, *cut);
        }
    }
    if (cut) {
        if (!cut->Empty())
            PaintBoxes(t, cut->Rects().data(), cut->Rects().size(), cut->Bounds(), paint, rop);
    } else if (!area.Empty()) {
        PaintBoxes(t, &area, 1, area, paint, rop);
    }
}

void PaintSpans(const Dc& dc, const std::vector<Span>& spans, const Paint& paint, uint8_t rop) {
    if (paint.none || spans.empty()) return;
    const std::optional<SpanRows> rows = RowsInScanOrder(spans);
    if (!rows) return PaintRegion(dc, RegionOfSpans(spans), paint, rop);
    Region clip;
    const Target t = TargetAndClip(dc, clip);
    const Box c = clip.Bounds();
    // Only the rows both cover are opened: a surface whose rows are
    // converted when opened converts no others.
    const auto top = static_cast<int32_t>(std::max<int64_t>(rows->top, c.top)),
               bottom = static_cast<int32_t>(std::min<int64_t>(rows->bottom, c.bottom));
    if (clip.Empty() || top >= bottom) return;
    const Surface s = t.Open(top, bottom);
    QX_ASSERT(s.Holds(Box{c.left, top, c.right, bottom}));  // the clip lies on the surface
    RowPainter painter(paint, rop);
    // The clip's rectangles from the first band that reaches below the
    // span's row; those of that band that start at or above it hold the row.
    const Box* band = clip.Rects().data();
    const Box* const end = band + clip.Rects().size();
    for (const Span& span : spans) {
        while (band < end && band->bottom <= span.y) ++band;
        for (const Box* r = band; r < end && r->top <= span.y && r->left < span.x1; ++r) {
            const int32_t x0 = std::max(span.x0, r->left), x1 = std::min(span.x1, r->right);
            if (x0 < x1) painter.Run(s.Row(span.y) + x0, x0, span.y, x1 - x0);
        }
    }
    t.Store(top, bottom);
}

void FillSolidBox(const Dc& dc, const Box& box, COLORREF color) {
    PaintBox(dc, box, SolidPaint(dc, color), 0xF0);
}

}  // namespace plat::gdi
