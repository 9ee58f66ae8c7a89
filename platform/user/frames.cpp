// Frame layout by style and hit testing.
#include "user/frames.h"

#include <algorithm>

#include "win/metrics.h"

namespace plat::user {
namespace {

bool In(const RECT& r, POINT p) {
    return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

int Thickness(DWORD style, DWORD exStyle) {
    if (style & WS_THICKFRAME) return GetSystemMetrics(SM_CXFRAME);
    if ((style & WS_DLGFRAME) || (exStyle & WS_EX_DLGMODALFRAME))
        return GetSystemMetrics(SM_CXDLGFRAME);
    if (style & WS_BORDER) return GetSystemMetrics(SM_CXBORDER);
    return 0;
}

}  // namespace

FrameLayout LayOutFrame(DWORD style, DWORD exStyle, int menuHeight, int width, int height) {
    FrameLayout f;
    f.sizable = (style & WS_THICKFRAME) != 0;
    f.border = Thickness(style, exStyle);
    RECT in{f.border, f.border, std::max(f.border, width - f.border),
            std::max(f.border, height - f.border)};
    if ((style & WS_CAPTION) == WS_CAPTION) {
        const bool tool = (exStyle & WS_EX_TOOLWINDOW) != 0;
        const int bar = GetSystemMetrics(tool ? SM_CYSMCAPTION : SM_CYCAPTION);
        f.caption = RECT{in.left, in.top, in.right, in.top + bar - 1};
        in.top += bar;
        if (style & WS_SYSMENU) {
            // Buttons: 2 pixels from the bar's top and right, the close
            // button 2 pixels apart from the pair of minimise and maximise.
            const int bw = GetSystemMetrics(tool ? SM_CXSMSIZE : SM_CXSIZE) - 2;
            const int bh = bar - 1 - 4;
            const LONG top = f.caption.top + 2;
            LONG right = f.caption.right - 2;
            f.close = RECT{right - bw, top, right, top + bh};
            right -= bw + 2;
            if (!tool && (style & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX))) {
                f.maximize = RECT{right - bw, top, right, top + bh};
                f.minimize = RECT{right - 2 * bw, top, right - bw, top + bh};
            }
            // A modal dialog frame has no icon, so no box for it: the title
            // starts at the caption's left.
            if (!tool && !(exStyle & WS_EX_DLGMODALFRAME))
                f.sysMenu = RECT{f.caption.left, f.caption.top,
                                 f.caption.left + GetSystemMetrics(SM_CXSIZE), f.caption.bottom};
        }
    }
    if (menuHeight > 0) {
        f.menu = RECT{in.left, in.top, in.right, in.top + menuHeight};
        in.top += menuHeight;
    }
    int edge = 0;
    if (exStyle & WS_EX_CLIENTEDGE) edge += GetSystemMetrics(SM_CXEDGE);
    if (exStyle & WS_EX_STATICEDGE) edge += GetSystemMetrics(SM_CXBORDER);
    in = RECT{in.left + edge, in.top + edge, in.right - edge, in.bottom - edge};
    if (style & WS_VSCROLL) {
        f.vscroll = RECT{in.right - GetSystemMetrics(SM_CXVSCROLL), in.top, in.right, in.bottom};
        in.right = f.vscroll.left;
    }
    if (style & WS_HSCROLL) {
        f.hscroll = RECT{in.left, in.bottom - GetSystemMetrics(SM_CYHSCROLL), in.right, in.bottom};
        in.bottom = f.hscroll.top;
        if (style & WS_VSCROLL) {
            f.vscroll.bottom = in.bottom;
            f.grow = RECT{f.vscroll.left, f.hscroll.top, f.vscroll.right, f.hscroll.bottom};
        }
    }
    in.right = std::max(in.left, in.right);
    in.bottom = std::max(in.top, in.bottom);
    f.client = in;
    return f;
}

int HitFrame(const FrameLayout& f, DWORD style, int width, int height, POINT p) {
    if (p.x < 0 || p.y < 0 || p.x >= width || p.y >= height) return HTNOWHERE;
    if (In(f.client, p)) return HTCLIENT;
    const bool edge =
        p.x < f.border || p.y < f.border || p.x >= width - f.border || p.y >= height - f.border;
    if (edge) {
        if (!f.sizable) return HTBORDER;
        // Corners reach a caption's height along each edge.
        const int corner = GetSystemMetrics(SM_CYCAPTION) + f.border;
        const bool left = p.x < corner, right = p.x >= width - corner;
        const bool top = p.y < corner, bottom = p.y >= height - corner;
        if (p.y < f.border) return left ? HTTOPLEFT : right ? HTTOPRIGHT : HTTOP;
        if (p.y >= height - f.border) return left ? HTBOTTOMLEFT : right ? HTBOTTOMRIGHT : HTBOTTOM;
        if (p.x < f.border) return top ? HTTOPLEFT : bottom ? HTBOTTOMLEFT : HTLEFT;
        return top ? HTTOPRIGHT : bottom ? HTBOTTOMRIGHT : HTRIGHT;
    }
    struct Part {
        const RECT* r;
        int code;
    } const parts[] = {{&f.close, HTCLOSE},        {&f.maximize, HTMAXBUTTON},
                       {&f.minimize, HTMINBUTTON}, {&f.sysMenu, HTSYSMENU},
                       {&f.menu, HTMENU},          {&f.grow, HTGROWBOX},
                       {&f.vscroll, HTVSCROLL},    {&f.hscroll, HTHSCROLL}};
    for (const Part& part : parts)
        if (In(*part.r, p)) return part.code;
    if (p.y >= f.caption.top && p.y <= f.caption.bottom && (style & WS_CAPTION) == WS_CAPTION)
        return HTCAPTION;
    return HTBORDER;
}

}  // namespace plat::user

using namespace plat::user;

extern "C" {

BOOL WINAPI AdjustWindowRectEx(LPRECT lpRect, DWORD dwStyle, BOOL bMenu, DWORD dwExStyle) {
    if (!lpRect) return FALSE;
    // Scroll bars are not counted, as the documented call leaves them out.
    constexpr int kProbe = 10000;
    const FrameLayout f = LayOutFrame(dwStyle & ~(WS_VSCROLL | WS_HSCROLL), dwExStyle,
                                      bMenu ? GetSystemMetrics(SM_CYMENU) : 0, kProbe, kProbe);
    lpRect->left -= f.client.left;
    lpRect->top -= f.client.top;
    lpRect->right += kProbe - f.client.right;
    lpRect->bottom += kProbe - f.client.bottom;
    return TRUE;
}

BOOL WINAPI AdjustWindowRect(LPRECT lpRect, DWORD dwStyle, BOOL bMenu) {
    return AdjustWindowRectEx(lpRect, dwStyle, bMenu, 0);
}

}  // extern "C"
