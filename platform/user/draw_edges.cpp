// DrawEdge, DrawFocusRect and DrawFrameControl in the system colours.
#include <algorithm>
#include <iterator>

#include "win/draw.h"
#include "win/system_colours.h"

namespace {

void Line(HDC dc, LONG x0, LONG y0, LONG x1, LONG y1, int colour) {
    const RECT r{x0, y0, x1, y1};
    if (r.left < r.right && r.top < r.bottom) FillRect(dc, &r, GetSysColorBrush(colour));
}

// One ring of an edge: the colours of its top-left and bottom-right sides.
struct Ring {
    int topLeft, bottomRight;
};

// The ring of a BDR_ bit (0 when the kind is absent at that depth).
bool RingOf(UINT edge, UINT flags, bool outer, Ring& out) {
    const UINT raised = outer ? BDR_RAISEDOUTER : BDR_RAISEDINNER;
    const UINT sunken = outer ? BDR_SUNKENOUTER : BDR_SUNKENINNER;
    if (!(edge & (raised | sunken))) return false;
    if (flags & BF_MONO) {
        out = outer ? Ring{COLOR_WINDOWFRAME, COLOR_WINDOWFRAME} : Ring{COLOR_WINDOW, COLOR_WINDOW};
        return true;
    }
    if (flags & BF_FLAT) {
        out = outer ? Ring{COLOR_BTNSHADOW, COLOR_BTNSHADOW} : Ring{COLOR_BTNFACE, COLOR_BTNFACE};
        return true;
    }
    const bool soft = (flags & BF_SOFT) != 0;
    if (edge & raised)
        out = outer ? Ring{soft ? COLOR_BTNHIGHLIGHT : COLOR_3DLIGHT, COLOR_3DDKSHADOW}
                    : Ring{soft ? COLOR_3DLIGHT : COLOR_BTNHIGHLIGHT, COLOR_BTNSHADOW};
    else
        out = outer ? Ring{COLOR_BTNSHADOW, COLOR_BTNHIGHLIGHT}
                    : Ring{soft ? COLOR_BTNSHADOW : COLOR_3DDKSHADOW, COLOR_3DLIGHT};
    return true;
}

// Draws a ring on the sides `flags` names; returns the rectangle inside it.
RECT DrawRing(HDC dc, RECT r, const Ring& ring, UINT flags) {
    // Top and left first, one pixel short of the far corner; then bottom
    // and right over their whole length.
    if (flags & BF_TOP) Line(dc, r.left, r.top, r.right - 1, r.top + 1, ring.topLeft);
    if (flags & BF_LEFT) Line(dc, r.left, r.top, r.left + 1, r.bottom - 1, ring.topLeft);
    if (flags & BF_BOTTOM) Line(dc, r.left, r.bottom - 1, r.right, r.bottom, ring.bottomRight);
    if (flags & BF_RIGHT) Line(dc, r.right - 1, r.top, r.right, r.bottom, ring.bottomRight);
    if (flags & BF_TOP) ++r.top;
    if (flags & BF_LEFT) ++r.left;
    if (flags & BF_BOTTOM) --r.bottom;
    if (flags & BF_RIGHT) --r.right;
    return r;
}

// A line from the corner opposite the one `flags` ends at to that corner,
// `shift` rows lower, clipped to r.
void Diagonal(HDC dc, const RECT& r, UINT flags, LONG shift, int colour) {
    const LONG w = r.right - r.left, h = r.bottom - r.top;
    if (w <= 0 || h <= 0) return;
    // Top-left and bottom-right ends fall from left to right.
    const bool falling = ((flags & BF_TOP) != 0) == ((flags & BF_LEFT) != 0);
    const LONG n = std::max(w, h);
    const COLORREF c = GetSysColor(colour);
    for (LONG i = 0; i < n; ++i) {
        const LONG x = r.left + (n > 1 ? i * (w - 1) / (n - 1) : 0);
        const LONG dy = n > 1 ? i * (h - 1) / (n - 1) : 0;
        const LONG y = (falling ? r.top + dy : r.bottom - 1 - dy) + shift;
        if (y >= r.top && y < r.bottom) SetPixel(dc, x, y, c);
    }
}

// Fills rows of a glyph given as (dx, dy, width) runs around a centre.
struct Run {
    int dx, dy, width;
};

void Glyph(HDC dc, POINT centre, const Run* runs, size_t n, int colour, POINT shift = {0, 0}) {
    for (size_t i = 0; i < n; ++i) {
        const LONG x = centre.x + runs[i].dx + shift.x, y = centre.y + runs[i].dy + shift.y;
        Line(dc, x, y, x + runs[i].width, y + 1, colour);
    }
}

// A glyph in the text colour, or embossed (highlight at +1, +1 under the
// shadow) when inactive.
void Mark(HDC dc, POINT centre, const Run* runs, size_t n, UINT state) {
    if (state & DFCS_INACTIVE) {
        Glyph(dc, centre, runs, n, COLOR_BTNHIGHLIGHT, {1, 1});
        Glyph(dc, centre, runs, n, COLOR_BTNSHADOW);
    } else {
        Glyph(dc, centre, runs, n, COLOR_BTNTEXT);
    }
}

// A triangle pointing `dir` (0 up, 1 down, 2 left, 3 right), `size` rows.
void Arrow(HDC dc, POINT c, int dir, int size, UINT state) {
    Run runs[16];
    const int n = std::min(size, 16);
    for (int i = 0; i < n; ++i) {
        const int half = (dir == 0 || dir == 2) ? i : n - 1 - i;
        runs[i] = Run{-half, i - n / 2, 2 * half + 1};
        if (dir >= 2) runs[i] = Run{i - n / 2, -half, 1};
    }
    if (dir >= 2) {
        // Sideways: columns of height 2*half+1, drawn as 1-pixel rows each.
        Run cols[16 * 33];
        size_t k = 0;
        for (int i = 0; i < n; ++i) {
            const int half = dir == 2 ? i : n - 1 - i;
            for (int y = -half; y <= half; ++y) cols[k++] = Run{i - n / 2, y, 1};
        }
        Mark(dc, c, cols, k, state);
        return;
    }
    Mark(dc, c, runs, static_cast<size_t>(n), state);
}

POINT Centre(const RECT& r, UINT state) {
    const LONG push = (state & DFCS_PUSHED) ? 1 : 0;
    return POINT{(r.left + r.right) / 2 + push, (r.top + r.bottom) / 2 + push};
}

void Button(HDC dc, RECT r, UINT state) {
    UINT edge = (state & (DFCS_PUSHED | DFCS_CHECKED)) ? EDGE_SUNKEN : EDGE_RAISED;
    UINT flags = BF_RECT | BF_MIDDLE | BF_SOFT;
    if (state & DFCS_FLAT) flags |= BF_FLAT;
    if (state & DFCS_MONO) flags |= BF_MONO;
    DrawEdge(dc, &r, edge, flags);
}

constexpr Run kCheck[] = {{-3, -1, 1}, {-3, 0, 2}, {-3, 1, 3}, {-2, 2, 3}, {-1, 3, 3},
                          {0, 2, 3},   {1, 1, 3},  {2, 0, 3},  {3, -1, 2}, {4, -2, 1}};
constexpr Run kBullet[] = {{-1, -2, 2}, {-2, -1, 4}, {-2, 0, 4}, {-1, 1, 2}};
constexpr Run kClose[] = {{-4, -3, 2}, {3, -3, 2}, {-3, -2, 2}, {2, -2, 2}, {-2, -1, 2},
                          {1, -1, 2},  {-1, 0, 3}, {-2, 1, 2},  {1, 1, 2},  {-3, 2, 2},
                          {2, 2, 2},   {-4, 3, 2}, {3, 3, 2}};
constexpr Run kMin[] = {{-4, 2, 6}, {-4, 3, 6}};
constexpr Run kMax[] = {{-4, -4, 9}, {-4, -3, 9}, {-4, -2, 1}, {4, -2, 1}, {-4, -1, 1},
                        {4, -1, 1},  {-4, 0, 1},  {4, 0, 1},   {-4, 1, 1}, {4, 1, 1},
                        {-4, 2, 1},  {4, 2, 1},   {-4, 3, 9}};
constexpr Run kRestore[] = {{-2, -4, 6}, {-2, -3, 6}, {3, -2, 1}, {3, -1, 1}, {3, 0, 1},
                            {2, 0, 1},   {-4, -1, 6}, {-4, 0, 6}, {-4, 1, 1}, {1, 1, 1},
                            {-4, 2, 1},  {1, 2, 1},   {-4, 3, 6}};

void CheckBox(HDC dc, RECT r, UINT state, bool radio) {
    // A 13-pixel box (or disc) centred in the rectangle.
    const LONG size = 13;
    const LONG x = r.left + (r.right - r.left - size) / 2,
               y = r.top + (r.bottom - r.top - size) / 2;
    RECT box{x, y, x + size, y + size};
    const int inside = (state & (DFCS_PUSHED | DFCS_INACTIVE)) ? COLOR_BTNFACE : COLOR_WINDOW;
    if (radio) {
        // Rows of the disc's outline: sunken colours top-left, raised
        // bottom-right, as the square box has them.
        static constexpr int kHalf[13] = {2, 4, 5, 5, 6, 6, 6, 6, 6, 5, 5, 4, 2};
        const LONG cx = x + 6, cy = y + 6;
        for (int i = 0; i < 13; ++i) {
            const int h = kHalf[i];
            Line(dc, cx - h, cy - 6 + i, cx + h + 1, cy - 5 + i,
                 i < 6 ? COLOR_BTNSHADOW : COLOR_BTNHIGHLIGHT);
            if (i > 0 && i < 12) {
                const int hi = std::max(0, kHalf[i] - 1);
                Line(dc, cx - hi, cy - 6 + i, cx + hi + 1, cy - 5 + i,
                     i < 6 ? COLOR_3DDKSHADOW : COLOR_3DLIGHT);
            }
            if (i > 1 && i < 11) {
                const int hi = std::max(0, kHalf[i] - 2);
                Line(dc, cx - hi, cy - 6 + i, cx + hi + 1, cy - 5 + i, inside);
            }
        }
        if (state & DFCS_CHECKED) {
            Glyph(dc, POINT{cx, cy}, kBullet, std::size(kBullet),
                  (state & DFCS_INACTIVE) ? COLOR_BTNSHADOW : COLOR_BTNTEXT);
        }
        return;
    }
    DrawEdge(dc, &box, EDGE_SUNKEN,
             BF_RECT | BF_ADJUST | ((state & DFCS_FLAT) ? BF_FLAT : 0) |
                 ((state & DFCS_MONO) ? BF_MONO : 0));
    FillRect(dc, &box, GetSysColorBrush(inside));
    if (state & DFCS_CHECKED) {
        // Three-state boxes show their check grey.
        const bool grey = (state & DFCS_INACTIVE) || (state & DFCS_BUTTON3STATE);
        Glyph(dc, POINT{x + 6, y + 6}, kCheck, std::size(kCheck),
              grey ? COLOR_BTNSHADOW : COLOR_BTNTEXT);
    }
}

}  // namespace

extern "C" {

BOOL WINAPI DrawEdge(HDC hdc, LPRECT qrc, UINT edge, UINT grfFlags) {
    if (!qrc) return FALSE;
    RECT r = *qrc;
    Ring ring;
    if (grfFlags & BF_DIAGONAL) {
        const bool top = (grfFlags & BF_TOP) != 0;
        if (RingOf(edge, grfFlags, true, ring))
            Diagonal(hdc, r, grfFlags, 0, top ? ring.topLeft : ring.bottomRight);
        if (RingOf(edge, grfFlags, false, ring))
            Diagonal(hdc, r, grfFlags, top ? 1 : -1, top ? ring.topLeft : ring.bottomRight);
        return TRUE;
    }
    if (RingOf(edge, grfFlags, true, ring)) r = DrawRing(hdc, r, ring, grfFlags);
    if (RingOf(edge, grfFlags, false, ring)) r = DrawRing(hdc, r, ring, grfFlags);
    if (grfFlags & BF_MIDDLE)
        Line(hdc, r.left, r.top, r.right, r.bottom,
             (grfFlags & BF_MONO) ? COLOR_WINDOW : COLOR_BTNFACE);
    if (grfFlags & BF_ADJUST) *qrc = r;
    return TRUE;
}

BOOL WINAPI DrawFocusRect(HDC hDC, const RECT* lprc) {
    if (!lprc) return FALSE;
    const RECT& r = *lprc;
    // Every other pixel along the outline, counted from the top-left
    // corner; each pixel once.
    auto dot = [&](LONG x, LONG y) {
        if (((x - r.left) + (y - r.top)) % 2 == 0) PatBlt(hDC, x, y, 1, 1, DSTINVERT);
    };
    for (LONG x = r.left; x < r.right; ++x) {
        dot(x, r.top);
        if (r.bottom - 1 > r.top) dot(x, r.bottom - 1);
    }
    for (LONG y = r.top + 1; y < r.bottom - 1; ++y) {
        dot(r.left, y);
        if (r.right - 1 > r.left) dot(r.right - 1, y);
    }
    return TRUE;
}

BOOL WINAPI DrawFrameControl(HDC hdc, LPRECT lprc, UINT uType, UINT uState) {
    if (!lprc) return FALSE;
    const RECT r = *lprc;
    const UINT kind = uState & 0xFF;
    switch (uType) {
        case DFC_BUTTON:
            if (kind & DFCS_BUTTONPUSH) {
                Button(hdc, r, uState);
            } else {
                CheckBox(hdc, r, uState, (kind & DFCS_BUTTONRADIO) != 0);
            }
            return TRUE;
        case DFC_CAPTION: {
            Button(hdc, r, uState);
            const POINT c = Centre(r, uState);
            switch (kind) {
                case DFCS_CAPTIONCLOSE:
                    Mark(hdc, c, kClose, std::size(kClose), uState);
                    break;
                case DFCS_CAPTIONMIN:
                    Mark(hdc, c, kMin, std::size(kMin), uState);
                    break;
                case DFCS_CAPTIONMAX:
                    Mark(hdc, c, kMax, std::size(kMax), uState);
                    break;
                case DFCS_CAPTIONRESTORE:
                    Mark(hdc, c, kRestore, std::size(kRestore), uState);
                    break;
                default:
                    return FALSE;
            }
            return TRUE;
        }
        case DFC_SCROLL:
            if (kind == DFCS_SCROLLSIZEGRIP) {
                // Diagonal hatches from the bottom-right corner.
                Line(hdc, r.left, r.top, r.right, r.bottom, COLOR_BTNFACE);
                for (LONG d = 2; d < std::min(r.right - r.left, r.bottom - r.top); d += 4)
                    for (LONG i = 0; i <= d; ++i) {
                        Line(hdc, r.right - 1 - i, r.bottom - 1 - d + i, r.right - i,
                             r.bottom - d + i, COLOR_BTNHIGHLIGHT);
                        Line(hdc, r.right - i, r.bottom - 1 - d + i, r.right + 1 - i,
                             r.bottom - d + i, COLOR_BTNSHADOW);
                    }
                return TRUE;
            }
            if (kind > DFCS_SCROLLRIGHT && kind != DFCS_SCROLLCOMBOBOX) return FALSE;
            Button(hdc, r, uState);
            Arrow(hdc, Centre(r, uState), kind == DFCS_SCROLLCOMBOBOX ? 1 : static_cast<int>(kind),
                  std::max<LONG>(2, std::min(r.right - r.left, r.bottom - r.top) / 4), uState);
            return TRUE;
        case DFC_MENU: {
            const POINT c{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
            if (kind == DFCS_MENUCHECK)
                Glyph(hdc, c, kCheck, std::size(kCheck), COLOR_MENUTEXT);
            else if (kind == DFCS_MENUBULLET)
                Glyph(hdc, c, kBullet, std::size(kBullet), COLOR_MENUTEXT);
            else if (kind == DFCS_MENUARROW)
                Arrow(hdc, c, 3, 4, 0);
            else
                return FALSE;
            return TRUE;
        }
        default:
            return FALSE;
    }
}

}  // extern "C"
