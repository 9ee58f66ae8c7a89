// Block transfers: BitBlt, StretchBlt and PatBlt, and the stretching,
// conversion and raster operation every transfer shares.
#include <algorithm>
#include <cstring>

#include "gdi/display.h"
#include "gdi/metafile.h"
#include "gdi/pens.h"
#include "gdi/raster.h"
#include "plat/assert.h"
#include "win/errors.h"

namespace plat::gdi {

namespace {

// Along one axis: for each destination pixel of [first, first + n), the
// block of source pixels it takes, [lo, hi) (one pixel unless a shrink
// merges), in source coordinates.
struct Samples {
    std::vector<int64_t> lo, hi;
    bool OnePixelEach() const {
        for (size_t k = 0; k < lo.size(); ++k)
            if (hi[k] != lo[k] + 1) return false;
        return true;
    }
};

// floor((n0 + k step) / d) for k = 0, 1, 2, ... (n0 >= 0, step >= 0, d > 0),
// exactly, with one division to start rather than one a term.
class Quotients {
  public:
    Quotients(__int128 n0, int64_t step, int64_t d)
        : q_(static_cast<int64_t>(n0 / d)),
          r_(static_cast<int64_t>(n0 % d)),
          dq_(step / d),
          dr_(step % d),
          d_(d) {
        QX_ASSERT(n0 >= 0 && step >= 0 && d > 0);
    }
    int64_t Value() const { return q_; }
    void Advance() {
        q_ += dq_;
        r_ += dr_;
        if (r_ >= d_) {
            r_ -= d_;
            ++q_;
        }
    }

  private:
    int64_t q_, r_, dq_, dr_, d_;
};

// Destination pixel i (from d0) of dn takes, of the source's sn: when a
// shrink merges, [i sn / dn, (i + 1) sn / dn); else the one pixel under its
// centre, (2i + 1) sn / (2 dn). The pixels sampled start at `first` >= d0.
Samples Sample(int64_t d0, int64_t dn, int64_t s0, int64_t sn, bool flip, bool merge, int64_t first,
               int64_t n) {
    Samples out;
    out.lo.resize(static_cast<size_t>(n));
    out.hi.resize(static_cast<size_t>(n));
    const int64_t i = first - d0;
    const bool merges = merge && sn > dn;
    Quotients q = merges ? Quotients(static_cast<__int128>(i) * sn, sn, dn)
                         : Quotients(static_cast<__int128>(2 * i + 1) * sn, 2 * sn, 2 * dn);
    for (int64_t k = 0; k < n; ++k) {
        int64_t a = q.Value();
        q.Advance();
        int64_t b = merges ? q.Value() : a + 1;
        if (flip) std::tie(a, b) = std::pair{sn - b, sn - a};
        out.lo[static_cast<size_t>(k)] = s0 + a;
        out.hi[static_cast<size_t>(k)] = s0 + b;
    }
    return out;
}

// The destination pixels [lo, hi) whose samples all lie in [begin, end).
std::pair<int64_t, int64_t> Inside(const Samples& s, int64_t first, int64_t begin, int64_t end) {
    int64_t lo = INT64_MAX, hi = INT64_MIN;
    for (size_t k = 0; k < s.lo.size(); ++k) {
        if (s.lo[k] >= begin && s.hi[k] <= end) {
            lo = std::min(lo, first + static_cast<int64_t>(k));
            hi = std::max(hi, first + static_cast<int64_t>(k) + 1);
        }
    }
    return lo < hi ? std::pair{lo, hi} : std::pair<int64_t, int64_t>{0, 0};
}

// Whether the samples of destination columns (or rows) [from, to), counted
// from the first sampled, all lie in [begin, end).
[[maybe_unused]] bool SamplesWithin(const Samples& s, size_t from, size_t to, int64_t begin,
                                    int64_t end) {
    for (size_t k = from; k < to; ++k)
        if (s.lo[k] < begin || s.hi[k] > end) return false;
    return true;
}

}  // namespace

BltSource SourceOf(const Dc& dc) {
    const Target t = TargetOf(dc);
    BltSource s;
    s.pixels = t.Open(0, t.height);
    s.mono = t.bitmap && t.bitmap->Mono();
    s.background = t.Snap(ResolveColour(dc, dc.state.bkColor));
    return s;
}

bool RasterOp(const Dc& dc, Extent ex, Extent ey, const BltSource* src, Extent sx, Extent sy,
              uint8_t rop) {
    const bool useSource = src && RopUsesSource(rop);
    Paint paint;
    if (RopUsesPattern(rop)) {
        paint = PaintOfBrush(dc, dc.state.brush);
        if (paint.none) return false;
    }
    const int64_t dx0 = ex.Low(), dy0 = ey.Low();
    const int64_t dxn = std::abs(ex.size), dyn = std::abs(ey.size);
    Region area;
    Region::Combine(EffectiveClip(dc), Region(Box::Clamped(dx0, dy0, dx0 + dxn, dy0 + dyn)),
                    RegionOp::And, area);
    if (area.Empty()) return true;
    Box bounds = area.Bounds();
    const Target t = TargetOf(dc);
    const bool monoTarget = t.bitmap && t.bitmap->Mono();

    // The source, stretched, merged and converted: Fetch(y, x, n, into)
    // gives destination row y's source pixels for columns [x, x + n).
    Samples cols, rows;
    std::vector<int32_t> column;  // source column of each bounds column (one pixel each)
    bool single = true, contiguous = false, toColour = false, toMono = false, whiteWins = false;
    uint32_t text = 0, back = 0;
    Box sampled = bounds;
    const Surface* sp = nullptr;
    if (useSource) {
        if (sx.size == 0 || sy.size == 0) return true;
        const bool flipX = (ex.size < 0) != (sx.size < 0), flipY = (ey.size < 0) != (sy.size < 0);
        const int mode = dc.state.stretchMode;
        const bool merge = mode == BLACKONWHITE || mode == WHITEONBLACK;
        whiteWins = mode == WHITEONBLACK;
        cols = Sample(dx0, dxn, sx.Low(), std::abs(sx.size), flipX, merge, bounds.left,
                      bounds.right - bounds.left);
        rows = Sample(dy0, dyn, sy.Low(), std::abs(sy.size), flipY, merge, bounds.top,
                      bounds.bottom - bounds.top);
        sp = &src->pixels;
        const auto [xl, xh] = Inside(cols, bounds.left, src->left, int64_t{src->left} + sp->width);
        const auto [yl, yh] = Inside(rows, bounds.top, src->top, int64_t{src->top} + sp->height);
        Region::Combine(area, Region(Box::Clamped(xl, yl, xh, yh)), RegionOp::And, area);
        if (area.Empty()) return true;
        bounds = area.Bounds();
        // Every pixel left to draw reads only pixels the source holds.
        QX_ASSERT(SamplesWithin(cols, static_cast<size_t>(bounds.left - sampled.left),
                                static_cast<size_t>(bounds.right - sampled.left), src->left,
                                int64_t{src->left} + sp->width) &&
                  SamplesWithin(rows, static_cast<size_t>(bounds.top - sampled.top),
                                static_cast<size_t>(bounds.bottom - sampled.top), src->top,
                                int64_t{src->top} + sp->height));
        text = t.Snap(ResolveColour(dc, dc.state.textColor));
        back = t.Snap(ResolveColour(dc, dc.state.bkColor));
        toColour = src->mono && !monoTarget;
        toMono = !src->mono && monoTarget;
        single = cols.OnePixelEach() && rows.OnePixelEach();
        if (single) {
            column.resize(cols.lo.size());
            for (size_t k = 0; k < column.size(); ++k)
                column[k] = static_cast<int32_t>(cols.lo[k] - src->left);
            contiguous = true;
            for (size_t k = 1; k < column.size() && contiguous; ++k)
                contiguous = column[k] == column[k - 1] + 1;
        }
    }
    auto fetch = [&](int32_t y, int32_t x, int n, uint32_t* into) {
        const size_t ry = static_cast<size_t>(y - sampled.top),
                     cx = static_cast<size_t>(x - sampled.left);
        if (single) {
            // One source pixel each: a gather from one row.
            const uint32_t* r = sp->Row(static_cast<int>(rows.lo[ry] - src->top));
            const int32_t* c = column.data() + cx;
            if (contiguous) {
                CopyPixels(into, r + c[0], n);
            } else {
                for (int k = 0; k < n; ++k) into[k] = r[c[k]] & kPixelMask;
            }
        } else {
            for (int k = 0; k < n; ++k) {
                uint32_t v = 0;
                bool first = true;
                for (int64_t yy = rows.lo[ry]; yy < rows.hi[ry]; ++yy) {
                    const uint32_t* r = sp->Row(static_cast<int>(yy - src->top));
                    for (int64_t xx = cols.lo[cx + static_cast<size_t>(k)];
                         xx < cols.hi[cx + static_cast<size_t>(k)]; ++xx) {
                        const uint32_t p = r[xx - src->left] & kPixelMask;
                        v = first ? p : whiteWins ? v | p : v & p;
                        first = false;
                    }
                }
                into[k] = v;
            }
        }
        if (toColour)
            for (int k = 0; k < n; ++k) into[k] = into[k] ? back : text;
        if (toMono)
            for (int k = 0; k < n; ++k) into[k] = into[k] == src->background ? kPixelMask : 0;
    };

    const Surface out = t.Open(bounds.top, bounds.bottom);
    QX_ASSERT(out.Holds(bounds));  // the clip lies on the surface
    // A source on the destination's own pixels is taken whole first, so
    // that overlapping rectangles copy what was there.
    std::vector<uint32_t> taken;
    const size_t w = static_cast<size_t>(bounds.right - bounds.left);
    if (useSource && out.pixels == sp->pixels) {
        taken.resize(w * static_cast<size_t>(bounds.bottom - bounds.top));
        for (int32_t y = bounds.top; y < bounds.bottom; ++y)
            fetch(y, bounds.left, static_cast<int>(w),
                  taken.data() + static_cast<size_t>(y - bounds.top) * w);
    }
    std::vector<uint32_t> pattern, row;
    for (const Box& r : area.Rects()) {
        const int n = r.right - r.left;
        for (int32_t y = r.top; y < r.bottom; ++y) {
            uint32_t* dst = out.Row(y) + r.left;
            const uint32_t* s = nullptr;
            if (!taken.empty()) {
                s = taken.data() + static_cast<size_t>(y - bounds.top) * w +
                    static_cast<size_t>(r.left - bounds.left);
            } else if (useSource && rop == 0xCC) {
                // A row that samples the same source row as the one just
                // drawn above it (a stretch) is a copy of that one.
                const size_t ry = static_cast<size_t>(y - sampled.top);
                if (single && y > r.top && rows.lo[ry] == rows.lo[ry - 1])
                    std::memcpy(dst, out.Row(y - 1) + r.left, static_cast<size_t>(n) * sizeof *dst);
                else
                    fetch(y, r.left, n, dst);
                continue;
            } else if (useSource) {
                row.resize(static_cast<size_t>(n));
                fetch(y, r.left, n, row.data());
                s = row.data();
            }
            if (rop == 0xF0 && !paint.Solid()) {
                paint.Row(r.left, y, n, dst);
                continue;
            }
            const uint32_t* p = nullptr;
            if (!paint.Solid()) {
                pattern.resize(static_cast<size_t>(n));
                paint.Row(r.left, y, n, pattern.data());
                p = pattern.data();
            }
            ApplyRop(rop, dst, s, p, paint.pixel, n);
        }
    }
    t.Store(bounds.top, bounds.bottom);
    return true;
}

}  // namespace plat::gdi

using namespace plat::gdi;

namespace {

// A logical rectangle of a DC as device extents (signed: a mirrored
// mapping gives a negative size).
bool Extents(const DcState& s, int x, int y, int w, int h, Extent& ex, Extent& ey) {
    POINT a, c;
    if (!ToDevice(s, x, y, a) || !ToDevice(s, int64_t{x} + w, int64_t{y} + h, c)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    ex = Extent{a.x, int64_t{c.x} - a.x};
    ey = Extent{a.y, int64_t{c.y} - a.y};
    return true;
}

BOOL Transfer(HDC hdcDest, int x, int y, int w, int h, HDC hdcSrc, int xs, int ys, int ws, int hs,
              DWORD rop) {
    auto lock = Lock();
    const Dc* dc = DrawingDc(hdcDest);
    if (!dc) return FALSE;
    const uint8_t code = RopByte(rop);
    Extent ex, ey, sx, sy;
    if (!Extents(dc->state, x, y, w, h, ex, ey)) return FALSE;
    // With the null brush a pattern rop draws nothing, and that is no failure.
    if (!RopUsesSource(code)) {
        RasterOp(*dc, ex, ey, nullptr, sx, sy, code);
        return TRUE;
    }
    const Dc* source = Get<Dc>(hdcSrc);
    if (!source || !Extents(source->state, xs, ys, ws, hs, sx, sy)) return FALSE;
    const BltSource s = SourceOf(*source);
    RasterOp(*dc, ex, ey, &s, sx, sy, code);
    return TRUE;
}

}  // namespace

extern "C" {

BOOL WINAPI BitBlt(HDC hdc, int x, int y, int cx, int cy, HDC hdcSrc, int x1, int y1, DWORD rop) {
    if (meta::IsRecorder(hdc))
        return meta::RecordBlt(hdc, x, y, cx, cy, hdcSrc, x1, y1, cx, cy, rop);
    return Transfer(hdc, x, y, cx, cy, hdcSrc, x1, y1, cx, cy, rop);
}

BOOL WINAPI StretchBlt(HDC hdcDest, int xDest, int yDest, int wDest, int hDest, HDC hdcSrc,
                       int xSrc, int ySrc, int wSrc, int hSrc, DWORD rop) {
    if (meta::IsRecorder(hdcDest))
        return meta::RecordBlt(hdcDest, xDest, yDest, wDest, hDest, hdcSrc, xSrc, ySrc, wSrc, hSrc,
                               rop);
    return Transfer(hdcDest, xDest, yDest, wDest, hDest, hdcSrc, xSrc, ySrc, wSrc, hSrc, rop);
}

BOOL WINAPI PatBlt(HDC hdc, int x, int y, int w, int h, DWORD rop) {
    if (meta::IsRecorder(hdc)) return meta::RecordLong(hdc, META_PATBLT, rop, {h, w, y, x});
    if (RopUsesSource(RopByte(rop))) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return Transfer(hdc, x, y, w, h, nullptr, 0, 0, 0, 0, rop);
}

}  // extern "C"
