// DrawStateA: content drawn as it is, or its shape embossed, in one colour
// or dithered.
#include <cstring>
#include <vector>

#include "win/draw.h"
#include "win/gdi_text.h"
#include "win/icons.h"
#include "win/metrics.h"
#include "win/system_colours.h"

namespace {

// Draws the content at (0, 0) of dc.
void Content(HDC dc, DRAWSTATEPROC proc, LPARAM lData, WPARAM wData, int cx, int cy, UINT kind) {
    if (kind == DST_TEXT || kind == DST_PREFIXTEXT) {
        const auto* text = reinterpret_cast<LPCSTR>(lData);
        const int n = wData ? static_cast<int>(wData) : static_cast<int>(std::strlen(text));
        RECT r{0, 0, cx, cy};
        DrawTextA(dc, text, n, &r,
                  DT_LEFT | DT_TOP | DT_SINGLELINE | (kind == DST_TEXT ? DT_NOPREFIX : 0));
    } else if (kind == DST_BITMAP) {
        HDC src = CreateCompatibleDC(dc);
        HGDIOBJ old = SelectObject(src, reinterpret_cast<HBITMAP>(lData));
        BitBlt(dc, 0, 0, cx, cy, src, 0, 0, SRCCOPY);
        SelectObject(src, old);
        DeleteDC(src);
    } else if (kind == DST_ICON) {
        DrawIconEx(dc, 0, 0, reinterpret_cast<HICON>(lData), cx, cy, 0, nullptr, DI_NORMAL);
    } else if (proc) {
        proc(dc, lData, wData, cx, cy);
    }
}

SIZE SizeOf(HDC dc, LPARAM lData, WPARAM wData, UINT kind) {
    SIZE s{0, 0};
    if (kind == DST_TEXT || kind == DST_PREFIXTEXT) {
        const auto* text = reinterpret_cast<LPCSTR>(lData);
        const int n = wData ? static_cast<int>(wData) : static_cast<int>(std::strlen(text));
        if (GetObjectType(dc) == OBJ_METADC) {
            // Measured with the metafile's font on a context that has pixels.
            HDC measure = CreateCompatibleDC(nullptr);
            SelectObject(measure, GetCurrentObject(dc, OBJ_FONT));
            GetTextExtentPoint32A(measure, text, n, &s);
            DeleteDC(measure);
        } else {
            GetTextExtentPoint32A(dc, text, n, &s);
        }
    } else if (kind == DST_BITMAP) {
        BITMAP bm{};
        if (GetObjectA(reinterpret_cast<HBITMAP>(lData), sizeof bm, &bm))
            s = SIZE{bm.bmWidth, bm.bmHeight};
    } else if (kind == DST_ICON) {
        s = SIZE{GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON)};
    }
    return s;
}

}  // namespace

extern "C" BOOL WINAPI DrawStateA(HDC hdc, HBRUSH hbr, DRAWSTATEPROC lpOutputFunc, LPARAM lData,
                                  WPARAM wData, int x, int y, int cx, int cy, UINT uFlags) {
    const UINT kind = uFlags & 0x000F;
    if (kind != DST_COMPLEX && kind != DST_TEXT && kind != DST_PREFIXTEXT && kind != DST_BITMAP &&
        kind != DST_ICON)
        return FALSE;
    if (kind != DST_COMPLEX && !lData) return FALSE;
    if (cx == 0 || cy == 0) {
        const SIZE s = SizeOf(hdc, lData, wData, kind);
        if (cx == 0) cx = s.cx;
        if (cy == 0) cy = s.cy;
    }
    if (cx <= 0 || cy <= 0) return TRUE;
    const UINT how = uFlags & (DSS_UNION | DSS_DISABLED | DSS_MONO);
    if (!how) {
        POINT old;
        SetViewportOrgEx(hdc, x, y, &old);
        Content(hdc, lpOutputFunc, lData, wData, cx, cy, kind);
        SetViewportOrgEx(hdc, old.x, old.y, nullptr);
        return TRUE;
    }
    // The content's shape: what it draws black on white (off the screen's
    // kind for a metafile DC, which has no pixels to be compatible with).
    const bool metafile = GetObjectType(hdc) == OBJ_METADC;
    const HDC like = metafile ? GetDC(nullptr) : hdc;
    HDC mem = CreateCompatibleDC(like);
    HBITMAP bits = CreateCompatibleBitmap(like, cx, cy);
    if (metafile) ReleaseDC(nullptr, like);
    HGDIOBJ oldBits = SelectObject(mem, bits);
    HGDIOBJ oldFont = SelectObject(mem, GetCurrentObject(hdc, OBJ_FONT));
    RECT all{0, 0, cx, cy};
    FillRect(mem, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    SetTextColor(mem, RGB(0, 0, 0));
    SetBkMode(mem, TRANSPARENT);
    Content(mem, lpOutputFunc, lData, wData, cx, cy, kind);
    std::vector<bool> shape(static_cast<size_t>(cx) * static_cast<size_t>(cy));
    for (int j = 0; j < cy; ++j)
        for (int i = 0; i < cx; ++i)
            shape[static_cast<size_t>(j) * static_cast<size_t>(cx) + static_cast<size_t>(i)] =
                GetPixel(mem, i, j) != RGB(255, 255, 255);
    SelectObject(mem, oldFont);
    SelectObject(mem, oldBits);
    DeleteObject(bits);
    DeleteDC(mem);
    auto paint = [&](int dx, int dy, COLORREF colour, bool dither) {
        for (int j = 0; j < cy; ++j)
            for (int i = 0; i < cx; ++i)
                if (shape[static_cast<size_t>(j) * static_cast<size_t>(cx) +
                          static_cast<size_t>(i)] &&
                    (!dither || (i + j) % 2 == 0))
                    SetPixel(hdc, x + i + dx, y + j + dy, colour);
    };
    COLORREF mono = GetTextColor(hdc);
    if (hbr) {
        LOGBRUSH lb{};
        if (GetObjectA(hbr, sizeof lb, &lb)) mono = lb.lbColor;
    }
    if (how & DSS_DISABLED) {
        paint(1, 1, GetSysColor(COLOR_BTNHIGHLIGHT), false);
        paint(0, 0, GetSysColor(COLOR_BTNSHADOW), false);
    } else {
        paint(0, 0, mono, (how & DSS_UNION) != 0);
    }
    return TRUE;
}
