// TextOutA and ExtTextOutA: glyphs as monochrome bitmaps in the text colour,
// placed by the text alignment and the escapement, over an optional opaque
// box in the background colour. Text ignores the ROP2.
#include <algorithm>
#include <cmath>

#include "fonts/font_settings.h"
#include "fonts/text_run.h"
#include "gdi/dc.h"
#include "gdi/display.h"
#include "gdi/metafile.h"
#include "gdi/raster.h"
#include "win/errors.h"

using namespace plat::gdi;
using namespace plat::fonts;

namespace {

Box Clipped(const Box& b, const Box& limit) {
    return Box{std::max(b.left, limit.left), std::max(b.top, limit.top),
               std::min(b.right, limit.right), std::min(b.bottom, limit.bottom)};
}

// The pixels whose centres lie inside a convex quadrilateral (corners in
// order, device pixels), one span per row: turned text's boxes and lines.
std::vector<Span> QuadSpans(const double (&x)[4], const double (&y)[4]) {
    std::vector<Span> out;
    const double top = std::min({y[0], y[1], y[2], y[3]}),
                 bottom = std::max({y[0], y[1], y[2], y[3]});
    for (int row = static_cast<int>(std::ceil(top - 0.5)); row + 0.5 < bottom; ++row) {
        const double cy = row + 0.5;
        double left = INFINITY, right = -INFINITY;
        for (int i = 0; i < 4; ++i) {
            const int j = (i + 1) % 4;
            if ((y[i] <= cy) == (y[j] <= cy)) continue;  // the edge does not cross this row
            const double cx = x[i] + (cy - y[i]) * (x[j] - x[i]) / (y[j] - y[i]);
            left = std::min(left, cx);
            right = std::max(right, cx);
        }
        if (left > right) continue;
        const int from = static_cast<int>(std::ceil(left - 0.5)),
                  to = static_cast<int>(std::ceil(right - 0.5));
        if (from < to) out.push_back(Span{row, from, to});
    }
    return out;
}

BOOL DrawText(HDC hdc, int x, int y, UINT options, const RECT* rect, std::string_view text,
              const INT* dx) {
    auto lock = Lock();
    Dc* dc = Get<Dc>(hdc);
    if (!dc) return FALSE;
    DcState& s = dc->state;
    if (dc->information || (dc->fontDevice && dc->fontDevice->information)) return FALSE;
    RealFont& f = FontOf(*dc);
    const std::vector<int> adv = Advances(f, s, text, dx);
    long total = 0;
    for (int a : adv) total += a;

    const bool updateCp = s.textAlign & TA_UPDATECP;
    POINT p;
    if (!ToDevice(s, updateCp ? s.position.x : x, updateCp ? s.position.y : y, p)) return FALSE;
    const double angle = f.escapement * M_PI / 1800.0;
    const double ux = std::cos(angle), uy = -std::sin(angle);  // along the baseline, device y down
    const double vx = -uy, vy = ux;                            // down the cell
    double along = 0;
    if ((s.textAlign & TA_CENTER) == TA_CENTER)
        along = -static_cast<double>(total / 2);
    else if (s.textAlign & TA_RIGHT)
        along = -static_cast<double>(total);
    double down = f.tm.tmAscent;
    if ((s.textAlign & TA_BASELINE) == TA_BASELINE)
        down = 0;
    else if (s.textAlign & TA_BOTTOM)
        down = -f.tm.tmDescent;
    const double ox = p.x + ux * along + vx * down, oy = p.y + uy * along + vy * down;

    Box box{};
    const bool haveRect = rect && (options & (ETO_OPAQUE | ETO_CLIPPED));
    if (haveRect && !RectToDevice(s, rect->left, rect->top, rect->right, rect->bottom, box))
        return FALSE;
    // Solid boxes and bands go through the raster layer (ROP2 ignored); the
    // glyphs through one painter, so the surface is opened once for them.
    // The painter is closed before a band is filled after the glyphs, so
    // that neither writes back rows the other has not seen.
    const bool clipped = haveRect && (options & ETO_CLIPPED);
    const Box limit = clipped ? box : Box{INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX};
    if (haveRect && (options & ETO_OPAQUE)) FillSolidBox(*dc, Clipped(box, limit), s.bkColor);
    // A band along the baseline, from `above` to `below` pixels across it,
    // over the whole text: upright as a box, turned as a quadrilateral.
    auto band = [&](int above, int below, COLORREF color) {
        if (total <= 0) return;
        if (f.escapement == 0) {
            const int left = static_cast<int>(std::lround(ox)),
                      base = static_cast<int>(std::lround(oy));
            const Box b{left, base + above, left + static_cast<int>(total), base + below};
            FillSolidBox(*dc, Clipped(b, limit), color);
            return;
        }
        const double at[4] = {0, static_cast<double>(total), static_cast<double>(total), 0};
        const double off[4] = {static_cast<double>(above), static_cast<double>(above),
                               static_cast<double>(below), static_cast<double>(below)};
        double qx[4], qy[4];
        for (int i = 0; i < 4; ++i) {
            qx[i] = ox + ux * at[i] + vx * off[i];
            qy[i] = oy + uy * at[i] + vy * off[i];
        }
        Region quad = RegionOfSpans(QuadSpans(qx, qy));
        if (clipped) Region::Combine(quad, Region(limit), RegionOp::And, quad);
        PaintRegion(*dc, quad, SolidPaint(*dc, color), RopByte(PATCOPY));
    };
    if (s.bkMode == OPAQUE) band(-f.tm.tmAscent, f.tm.tmDescent, s.bkColor);
    {
        TextPainter paint(*dc);
        paint.Limit(limit);
        const uint32_t ink = paint.Snap(ResolveColour(*dc, s.textColor));
        // Grey levels only where the display shows them: bitmaps keep exact
        // colours.
        const bool grey = FontSmoothing() && !TargetFormatOf(*dc).bitmap;
        const Box visible = paint.Visible();
        double pen = 0;
        for (size_t i = 0; i < text.size(); ++i) {
            const int px = static_cast<int>(std::lround(ox + ux * pen));
            const int py = static_cast<int>(std::lround(oy + uy * pen));
            const Glyph& g =
                f.GlyphOf(static_cast<BYTE>(text[i]), grey,
                          Box::Clamped(int64_t{visible.left} - px, int64_t{visible.top} - py,
                                       int64_t{visible.right} - px, int64_t{visible.bottom} - py));
            const int gx = px + g.left;
            const int gy = py - g.top;
            pen += adv[i];
            if (!g.width || !g.height) continue;
            if (grey)
                paint.Blend(gx, gy, g.width, g.height, g.bits.data(), ink);
            else
                paint.Mask(gx, gy, g.width, g.height, g.bits.data(), ink);
        }
    }
    if (f.tm.tmUnderlined) band(f.underlinePos, f.underlinePos + f.underlineSize, s.textColor);
    if (f.tm.tmStruckOut) band(-f.strikePos, -f.strikePos + f.strikeSize, s.textColor);
    if (updateCp) {
        double move = 0;
        if ((s.textAlign & TA_CENTER) == TA_CENTER)
            move = 0;
        else if (s.textAlign & TA_RIGHT)
            move = -static_cast<double>(total);
        else
            move = static_cast<double>(total);
        POINT cp;
        if (ToLogical(s, std::lround(p.x + ux * move), std::lround(p.y + uy * move), cp))
            s.position = cp;
    }
    return TRUE;
}

}  // namespace

extern "C" {

BOOL WINAPI TextOutA(HDC hdc, int x, int y, LPCSTR lpString, int c) {
    if (meta::IsRecorder(hdc)) return meta::RecordTextOut(hdc, x, y, lpString, c);
    if (c < 0 || (c > 0 && !lpString)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return DrawText(hdc, x, y, 0, nullptr,
                    std::string_view(lpString ? lpString : "", static_cast<size_t>(c)), nullptr);
}

BOOL WINAPI ExtTextOutA(HDC hdc, int x, int y, UINT options, const RECT* lprect, LPCSTR lpString,
                        UINT c, const INT* lpDx) {
    if (meta::IsRecorder(hdc))
        return meta::RecordExtTextOut(hdc, x, y, options, lprect, lpString, c, lpDx);
    if (c > 0 && !lpString) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return DrawText(hdc, x, y, options, lprect, std::string_view(lpString ? lpString : "", c),
                    lpDx);
}

}  // extern "C"
