// WM_NCPAINT's frame: 3-D edges, the caption in the active or inactive
// colours with its buttons, and the places of the menu bar and scroll bars.
#include "user/frame_painting.h"

#include "user/frames.h"
#include "user/menu_drawing.h"
#include "user/scroll_bars.h"
#include "user/window_table.h"
#include "win/draw.h"
#include "win/gdi_text.h"
#include "win/icons.h"
#include "win/metrics.h"
#include "win/paint.h"
#include "win/system_colours.h"

namespace plat::user {
namespace {

void Fill(HDC dc, const RECT& r, int colour) {
    if (r.left < r.right && r.top < r.bottom) FillRect(dc, &r, GetSysColorBrush(colour));
}

// A ring `width` pixels wide just inside r.
void Ring(HDC dc, const RECT& r, int width, int colour) {
    Fill(dc, RECT{r.left, r.top, r.right, r.top + width}, colour);
    Fill(dc, RECT{r.left, r.bottom - width, r.right, r.bottom}, colour);
    Fill(dc, RECT{r.left, r.top + width, r.left + width, r.bottom - width}, colour);
    Fill(dc, RECT{r.right - width, r.top + width, r.right, r.bottom - width}, colour);
}

RECT Inflated(RECT r, LONG by) {
    return RECT{r.left - by, r.top - by, r.right + by, r.bottom + by};
}

// What the frame shows of its window, read under the lock.
struct FrameFacts {
    DWORD style = 0;
    DWORD exStyle = 0;
    bool active = false;
    HMENU menu = nullptr;  // a top-level window's menu bar
    std::string title;
    HICON icon = nullptr;  // the class's small icon, else its large one, else the default
};

bool ReadFrameFacts(HWND hwnd, FrameFacts& facts) {
    {
        Lock lock(TheTable().mu);
        const Window* w = Live(hwnd);
        if (!w) return false;
        facts.style = w->style;
        facts.exStyle = w->exStyle;
        facts.active = w->captionActive;
        facts.menu = IsChildWindow(*w) ? nullptr : reinterpret_cast<HMENU>(w->id);
        facts.title = w->text;
        facts.icon = w->cls->iconSmall ? w->cls->iconSmall : w->cls->icon;
    }
    // A window with a system menu and no class icon shows the application's
    // default one.
    if (!facts.icon && (facts.style & WS_SYSMENU)) facts.icon = LoadIconA(nullptr, IDI_APPLICATION);
    return true;
}

// The window DC limited to the update region (screen coordinates; 1 for the
// whole window), which GetDCEx takes over once moved to window coordinates.
HDC FrameDc(HWND hwnd, HRGN update, const RECT& wr) {
    if (!update || update == reinterpret_cast<HRGN>(1)) return GetWindowDC(hwnd);
    HRGN limit = CreateRectRgn(0, 0, 0, 0);
    if (CombineRgn(limit, update, nullptr, RGN_COPY) == ERROR) {
        DeleteObject(limit);
        return GetWindowDC(hwnd);
    }
    OffsetRgn(limit, -wr.left, -wr.top);
    return GetDCEx(hwnd, limit, DCX_WINDOW | DCX_INTERSECTRGN);
}

// The border by style: a sizing frame raised with the border colour inside,
// a dialog frame raised with the face colour inside, or a thin line.
void PaintBorder(HDC dc, const FrameLayout& f, const FrameFacts& w, int width, int height) {
    RECT r{0, 0, width, height};
    if (f.sizable) {
        DrawEdge(dc, &r, EDGE_RAISED, BF_RECT | BF_ADJUST);
        Ring(dc, r, f.border - 2, w.active ? COLOR_ACTIVEBORDER : COLOR_INACTIVEBORDER);
    } else if ((w.style & WS_DLGFRAME) || (w.exStyle & WS_EX_DLGMODALFRAME)) {
        DrawEdge(dc, &r, EDGE_RAISED, BF_RECT | BF_ADJUST);
        Ring(dc, r, f.border - 2, COLOR_BTNFACE);
    } else if (w.style & WS_BORDER) {
        Ring(dc, r, f.border, COLOR_WINDOWFRAME);
    }
}

// The caption's title in the caption font (the small one for tool windows),
// ended by an ellipsis where the buttons begin.
void PaintTitle(HDC dc, const FrameLayout& f, const FrameFacts& w) {
    RECT text = f.caption;
    text.left = (f.sysMenu.right > f.sysMenu.left ? f.sysMenu.right : f.caption.left) + 2;
    const LONG buttons = f.minimize.right > f.minimize.left ? f.minimize.left
                         : f.close.right > f.close.left     ? f.close.left
                                                            : f.caption.right;
    text.right = buttons - 2;
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(w.active ? COLOR_CAPTIONTEXT : COLOR_INACTIVECAPTIONTEXT));
    NONCLIENTMETRICSA metrics{};
    metrics.cbSize = sizeof metrics;
    SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
    HFONT font = CreateFontIndirectA((w.exStyle & WS_EX_TOOLWINDOW) ? &metrics.lfSmCaptionFont
                                                                    : &metrics.lfCaptionFont);
    HGDIOBJ old = SelectObject(dc, font);
    DrawTextA(dc, w.title.c_str(), static_cast<int>(w.title.size()), &text,
              DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
    SelectObject(dc, old);
    DeleteObject(font);
}

// The caption bar: its colour, the icon in the system menu box, the title,
// and the close, maximize (or restore) and minimize buttons.
void PaintCaption(HDC dc, const FrameLayout& f, const FrameFacts& w) {
    if (f.caption.bottom <= f.caption.top) return;
    Fill(dc, f.caption, w.active ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION);
    Fill(dc, RECT{f.caption.left, f.caption.bottom, f.caption.right, f.caption.bottom + 1},
         COLOR_BTNFACE);
    // Modal dialog frames show no icon; the small icon (or the large one
    // scaled down) is centred in the system menu box.
    if (w.icon && f.sysMenu.right > f.sysMenu.left && !(w.exStyle & WS_EX_DLGMODALFRAME)) {
        const int cx = GetSystemMetrics(SM_CXSMICON), cy = GetSystemMetrics(SM_CYSMICON);
        DrawIconEx(dc, (f.sysMenu.left + f.sysMenu.right - cx) / 2,
                   (f.sysMenu.top + f.sysMenu.bottom - cy) / 2, w.icon, cx, cy, 0, nullptr,
                   DI_NORMAL);
    }
    PaintTitle(dc, f, w);
    RECT b = f.close;
    if (b.right > b.left) DrawFrameControl(dc, &b, DFC_CAPTION, DFCS_CAPTIONCLOSE);
    if (f.maximize.right > f.maximize.left) {
        b = f.maximize;
        DrawFrameControl(dc, &b, DFC_CAPTION,
                         ((w.style & WS_MAXIMIZE) ? DFCS_CAPTIONRESTORE : DFCS_CAPTIONMAX) |
                             ((w.style & WS_MAXIMIZEBOX) ? 0 : DFCS_INACTIVE));
        // A minimised window's minimise button restores it.
        b = f.minimize;
        DrawFrameControl(dc, &b, DFC_CAPTION,
                         ((w.style & WS_MINIMIZE) ? DFCS_CAPTIONRESTORE : DFCS_CAPTIONMIN) |
                             ((w.style & WS_MINIMIZEBOX) ? 0 : DFCS_INACTIVE));
    }
}

// The sunken client and static edges, around the client area and its bars.
void PaintClientEdges(HDC dc, const FrameLayout& f, DWORD exStyle) {
    RECT inner{f.client.left, f.client.top, f.client.right, f.client.bottom};
    if (f.vscroll.right > f.vscroll.left) inner.right = f.vscroll.right;
    if (f.hscroll.bottom > f.hscroll.top) inner.bottom = f.hscroll.bottom;
    if (exStyle & WS_EX_CLIENTEDGE) {
        const LONG extra = (exStyle & WS_EX_STATICEDGE) ? 1 : 0;
        RECT e = Inflated(inner, 2 + extra);
        DrawEdge(dc, &e, EDGE_SUNKEN, BF_RECT);
    }
    if (exStyle & WS_EX_STATICEDGE) {
        RECT e = Inflated(inner, 1);
        DrawEdge(dc, &e, BDR_SUNKENOUTER, BF_RECT);
    }
}

}  // namespace

void PaintFrame(HWND hwnd, HRGN update) {
    FrameFacts facts;
    if (!ReadFrameFacts(hwnd, facts)) return;
    RECT wr;
    GetWindowRect(hwnd, &wr);
    const int width = wr.right - wr.left, height = wr.bottom - wr.top;
    const FrameLayout f = LayOutWindowFrame(hwnd, width, height);
    HDC dc = FrameDc(hwnd, update, wr);
    PaintBorder(dc, f, facts, width, height);
    PaintCaption(dc, f, facts);
    Fill(dc, f.menu, COLOR_MENU);
    if (facts.menu) DrawBarItems(dc, hwnd, facts.menu);
    PaintWindowBars(hwnd, dc, f);
    Fill(dc, f.grow, COLOR_BTNFACE);
    PaintClientEdges(dc, f, facts.exStyle);
    ReleaseDC(hwnd, dc);
}

LRESULT NcActivate(HWND hwnd, bool active) {
    Window* w = Live(hwnd);
    if (!w) return FALSE;
    {
        Lock lock(TheTable().mu);
        w->captionActive = active;
    }
    if (IsWindowVisible(hwnd)) PaintFrame(hwnd);
    return TRUE;
}

}  // namespace plat::user

extern "C" BOOL WINAPI FlashWindow(HWND hWnd, BOOL bInvert) {
    using namespace plat::user;
    Window* w = Live(hWnd);
    if (!w) return FALSE;
    bool was;
    {
        Lock lock(TheTable().mu);
        was = w->captionActive;
    }
    // bInvert FALSE puts the caption back as activation has it.
    const bool now = bInvert ? !was : Current().active == w;
    NcActivate(hWnd, now);
    return was ? TRUE : FALSE;
}
