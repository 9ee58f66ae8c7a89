/*
 * Helpers for painting a control. PaintControl brackets the callback with BeginPaint and EndPaint
 * and hands it the DC; SelectFont and DrawControlText work on a DC passed in. DrawControlText
 * measures with whatever font that DC holds, so the font has to be selected first, and it restores
 * the background mode and text colour before returning.
 */
#include "controls/control_drawing.h"

#include <string>

#include "win/metrics.h"
#include "win/system_colours.h"

namespace plat::controls {

HFONT SelectFont(HDC dc, HFONT font) {
    return static_cast<HFONT>(SelectObject(dc, font ? font : GetStockObject(SYSTEM_FONT)));
}

void DrawControlText(HWND w, HDC dc, RECT r, UINT format, bool enabled, RECT* drawn) {
    const int length = GetWindowTextLengthA(w);
    std::string text(static_cast<size_t>(length) + 1, '\0');
    GetWindowTextA(w, text.data(), length + 1);
    text.resize(static_cast<size_t>(length));
    // Where the text lands: measured, then placed as the format places it.
    RECT box = r;
    // DT_CALCRECT only measures and draws nothing; the vertical flags are dropped so the height
    // counts from the top.
    DrawTextA(dc, text.c_str(), length, &box, (format & ~(DT_VCENTER | DT_BOTTOM)) | DT_CALCRECT);
    const int width = box.right - box.left, height = box.bottom - box.top;
    int x = r.left;
    if (format & DT_CENTER)
        x = (r.left + r.right - width) / 2;
    else if (format & DT_RIGHT)
        x = r.right - width;
    int y = r.top;
    // Centred only for a single line, as DrawTextA does: top 0, bottom 20 and height 16 give y =
    // 2.
    if ((format & DT_SINGLELINE) && (format & DT_VCENTER)) y = (r.top + r.bottom - height) / 2;
    *drawn = RECT{x, y, x + width, y + height};
    if (text.empty()) return;
    const int mode = SetBkMode(dc, TRANSPARENT);
    if (enabled) {
        DrawTextA(dc, text.c_str(), length, &r, format);
    } else {
        // The highlight copy goes down first, one pixel right and below, so the shadow-coloured
        // text lies on top of it.
        const COLORREF before = SetTextColor(dc, GetSysColor(COLOR_3DHILIGHT));
        RECT shifted = r;
        Offset(shifted, 1, 1);
        DrawTextA(dc, text.c_str(), length, &shifted, format);
        SetTextColor(dc, GetSysColor(COLOR_3DSHADOW));
        DrawTextA(dc, text.c_str(), length, &r, format);
        SetTextColor(dc, before);
    }
    SetBkMode(dc, mode);
}

LRESULT PaintControl(HWND w, const std::function<void(HDC)>& paint) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(w, &ps);
    paint(dc);
    EndPaint(w, &ps);
    return 0;
}

SIZE ImageSize(HANDLE image, bool icon) {
    if (icon) return SIZE{GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON)};
    BITMAP bm{};
    if (!GetObjectA(image, sizeof bm, &bm)) return SIZE{0, 0};
    return SIZE{bm.bmWidth, bm.bmHeight};
}

}  // namespace plat::controls
