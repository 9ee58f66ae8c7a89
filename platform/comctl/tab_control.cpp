// The tab control: one row of tabs along the top, the chosen one standing
// out, over a raised display area; TCN_SELCHANGING may refuse a change.
#include <algorithm>
#include <string>
#include <vector>

#include "comctl/common_controls.h"
#include "win/draw.h"
#include "win/gdi_text.h"
#include "win/input.h"
#include "win/paint.h"
#include "win/system_colours.h"

namespace plat::comctl {
namespace {

constexpr int kEdge = 2;     // the display area's raised border
constexpr int kMargin = 2;   // between the border and the display rectangle
constexpr int kRowLeft = 2;  // where the first tab starts
constexpr int kRaise = 2;    // how far the chosen tab stands out

struct Tab {
    std::string text;
    int image = -1;
    LPARAM param = 0;
};

struct Tabs {
    std::vector<Tab> items;
    int current = -1;
    HFONT font = nullptr;
    HIMAGELIST images = nullptr;
    SIZE padding{6, 3};
};

int RowHeight(HWND hwnd, const Tabs& t) {
    int h = TextHeight(hwnd, t.font);
    int cx = 0, cy = 0;
    if (t.images && ImageList_GetIconSize(t.images, &cx, &cy)) h = std::max(h, cy);
    return h + 2 * t.padding.cy + kRaise;
}

int TabWidth(HWND hwnd, const Tabs& t, const Tab& tab) {
    HDC dc = GetDC(hwnd);
    HGDIOBJ old = SelectControlFont(dc, t.font);
    SIZE size{};
    GetTextExtentPoint32A(dc, tab.text.c_str(), static_cast<int>(tab.text.size()), &size);
    SelectObject(dc, old);
    ReleaseDC(hwnd, dc);
    int width = size.cx + 2 * t.padding.cx;
    int cx = 0, cy = 0;
    if (t.images && tab.image >= 0 && ImageList_GetIconSize(t.images, &cx, &cy))
        width += cx + t.padding.cx;
    return width;
}

// Tab i's rectangle as it lies when not chosen.
RECT TabRect(HWND hwnd, const Tabs& t, int i) {
    int x = kRowLeft;
    for (int k = 0; k < i; ++k) x += TabWidth(hwnd, t, t.items[static_cast<size_t>(k)]);
    const int w = TabWidth(hwnd, t, t.items[static_cast<size_t>(i)]);
    return RECT{x, kRaise, x + w, RowHeight(hwnd, t)};
}

int HitTab(HWND hwnd, const Tabs& t, POINT p) {
    for (int i = 0; i < static_cast<int>(t.items.size()); ++i) {
        const RECT r = TabRect(hwnd, t, i);
        if (p.x >= r.left && p.x < r.right && p.y >= r.top - kRaise && p.y < r.bottom) return i;
    }
    return -1;
}

LRESULT NotifyParent(HWND hwnd, UINT code) {
    NMHDR n{hwnd, static_cast<UINT_PTR>(GetWindowLongA(hwnd, GWL_ID)), code};
    return SendMessageA(GetParent(hwnd), WM_NOTIFY, n.idFrom, reinterpret_cast<LPARAM>(&n));
}

// A change the user makes: asked first, told after.
void Choose(HWND hwnd, Tabs& t, int i) {
    if (i < 0 || i >= static_cast<int>(t.items.size()) || i == t.current) return;
    if (NotifyParent(hwnd, TCN_SELCHANGING)) return;
    t.current = i;
    InvalidateRect(hwnd, nullptr, TRUE);
    NotifyParent(hwnd, TCN_SELCHANGE);
}

void Paint(HWND hwnd, const Tabs& t) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    RECT c;
    GetClientRect(hwnd, &c);
    FillRect(dc, &c, GetSysColorBrush(COLOR_3DFACE));
    const int row = RowHeight(hwnd, t);
    RECT area{0, row, c.right, c.bottom};
    DrawEdge(dc, &area, EDGE_RAISED, BF_RECT);
    HGDIOBJ old = SelectControlFont(dc, t.font);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
    for (int i = 0; i < static_cast<int>(t.items.size()); ++i) {
        RECT r = TabRect(hwnd, t, i);
        const bool chosen = i == t.current;
        if (chosen) r = RECT{r.left - kRaise, r.top - kRaise, r.right + kRaise, r.bottom + 1};
        FillRect(dc, &r, GetSysColorBrush(COLOR_3DFACE));
        DrawEdge(dc, &r, EDGE_RAISED, BF_LEFT | BF_TOP | BF_RIGHT);
        const Tab& tab = t.items[static_cast<size_t>(i)];
        RECT text{r.left + t.padding.cx, r.top, r.right - t.padding.cx, r.bottom};
        int cx = 0, cy = 0;
        if (t.images && tab.image >= 0 && ImageList_GetIconSize(t.images, &cx, &cy)) {
            ImageList_Draw(t.images, tab.image, dc, text.left, (r.top + r.bottom - cy) / 2,
                           ILD_TRANSPARENT);
            text.left += cx + t.padding.cx;
        }
        DrawTextA(dc, tab.text.c_str(), static_cast<int>(tab.text.size()), &text,
                  DT_LEFT | DT_VCENTER | DT_SINGLELINE);
        if (chosen && GetFocus() == hwnd) {
            RECT f{r.left + 3, r.top + 3, r.right - 3, r.bottom - 2};
            DrawFocusRect(dc, &f);
        }
    }
    SelectObject(dc, old);
    EndPaint(hwnd, &ps);
}

void Read(const Tab& tab, TCITEMA& out) {
    if ((out.mask & TCIF_TEXT) && out.pszText && out.cchTextMax > 0) {
        const size_t n = std::min(tab.text.size(), static_cast<size_t>(out.cchTextMax - 1));
        std::copy_n(tab.text.data(), n, out.pszText);
        out.pszText[n] = '\0';
    }
    if (out.mask & TCIF_IMAGE) out.iImage = tab.image;
    if (out.mask & TCIF_PARAM) out.lParam = tab.param;
}

void Write(Tab& tab, const TCITEMA& in) {
    if ((in.mask & TCIF_TEXT) && in.pszText) tab.text = in.pszText;
    if (in.mask & TCIF_IMAGE) tab.image = in.iImage;
    if (in.mask & TCIF_PARAM) tab.param = in.lParam;
}

}  // namespace

LRESULT CALLBACK TabControlProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    if (OwnState<Tabs>(hwnd, msg)) return 0;
    Tabs* state = StateOf<Tabs>(hwnd);
    if (!state) return DefWindowProcA(hwnd, msg, wp, lp);
    Tabs& t = *state;
    const int index = static_cast<int>(wp);
    const int count = static_cast<int>(t.items.size());
    switch (msg) {
        case WM_PAINT:
            Paint(hwnd, t);
            return 0;
        case WM_ERASEBKGND:
            return 1;
        case WM_SETFONT:
            t.font = reinterpret_cast<HFONT>(wp);
            if (LOWORD(lp)) InvalidateRect(hwnd, nullptr, TRUE);
            return 0;
        case WM_GETFONT:
            return reinterpret_cast<LRESULT>(t.font);
        case WM_SETFOCUS:
        case WM_KILLFOCUS:
            InvalidateRect(hwnd, nullptr, TRUE);
            return 0;
        case WM_GETDLGCODE:
            return DLGC_WANTARROWS;
        case WM_LBUTTONDOWN: {
            const int i = HitTab(
                hwnd, t, POINT{static_cast<SHORT>(LOWORD(lp)), static_cast<SHORT>(HIWORD(lp))});
            if (i >= 0 && (GetWindowLongA(hwnd, GWL_STYLE) & WS_TABSTOP)) SetFocus(hwnd);
            Choose(hwnd, t, i);
            return 0;
        }
        case WM_KEYDOWN:
            if (wp == VK_LEFT) Choose(hwnd, t, t.current - 1);
            if (wp == VK_RIGHT) Choose(hwnd, t, t.current + 1);
            return 0;
        case TCM_GETITEMCOUNT:
            return count;
        case TCM_INSERTITEMA: {
            const auto* in = reinterpret_cast<const TCITEMA*>(lp);
            if (!in || index < 0) return -1;
            const int at = std::min(index, count);
            Tab tab;
            Write(tab, *in);
            t.items.insert(t.items.begin() + at, tab);
            if (t.current >= at) ++t.current;
            if (t.current < 0) t.current = 0;  // the first tab is chosen
            InvalidateRect(hwnd, nullptr, TRUE);
            return at;
        }
        case TCM_DELETEITEM:
            if (index < 0 || index >= count) return FALSE;
            t.items.erase(t.items.begin() + index);
            if (t.current == index)
                t.current = -1;
            else if (t.current > index)
                --t.current;
            InvalidateRect(hwnd, nullptr, TRUE);
            return TRUE;
        case TCM_DELETEALLITEMS:
            t.items.clear();
            t.current = -1;
            InvalidateRect(hwnd, nullptr, TRUE);
            return TRUE;
        case TCM_GETITEMA:
        case TCM_SETITEMA: {
            auto* item = reinterpret_cast<TCITEMA*>(lp);
            if (!item || index < 0 || index >= count) return FALSE;
            if (msg == TCM_GETITEMA)
                Read(t.items[static_cast<size_t>(index)], *item);
            else
                Write(t.items[static_cast<size_t>(index)], *item);
            if (msg == TCM_SETITEMA) InvalidateRect(hwnd, nullptr, TRUE);
            return TRUE;
        }
        case TCM_GETCURSEL:
            return t.current;
        case TCM_SETCURSEL: {
            if (index < 0 || index >= count) return -1;
            const int before = t.current;
            t.current = index;
            InvalidateRect(hwnd, nullptr, TRUE);
            return before;
        }
        case TCM_GETITEMRECT:
            if (!lp || index < 0 || index >= count) return FALSE;
            *reinterpret_cast<RECT*>(lp) = TabRect(hwnd, t, index);
            return TRUE;
        case TCM_HITTEST: {
            auto* info = reinterpret_cast<TCHITTESTINFO*>(lp);
            if (!info) return -1;
            const int i = HitTab(hwnd, t, info->pt);
            info->flags = i >= 0 ? TCHT_ONITEMLABEL : TCHT_NOWHERE;
            return i;
        }
        case TCM_ADJUSTRECT: {
            auto* r = reinterpret_cast<RECT*>(lp);
            if (!r) return 0;
            const int inset = kEdge + kMargin, row = RowHeight(hwnd, t);
            const int sign = wp ? -1 : 1;  // TRUE: the window for a display area
            r->left += sign * inset;
            r->right -= sign * inset;
            r->top += sign * (row + inset);
            r->bottom -= sign * inset;
            return 0;
        }
        case TCM_SETPADDING:
            t.padding = SIZE{LOWORD(lp), HIWORD(lp)};
            InvalidateRect(hwnd, nullptr, TRUE);
            return 0;
        case TCM_SETIMAGELIST: {
            HIMAGELIST before = t.images;
            t.images = reinterpret_cast<HIMAGELIST>(lp);
            InvalidateRect(hwnd, nullptr, TRUE);
            return reinterpret_cast<LRESULT>(before);
        }
        case TCM_GETIMAGELIST:
            return reinterpret_cast<LRESULT>(t.images);
        default:
            return DefWindowProcA(hwnd, msg, wp, lp);
    }
}

}  // namespace plat::comctl
