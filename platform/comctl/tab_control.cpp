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

struct Tabs : WindowState {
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
    if (NotifyParent(hwnd, TCN_SELCHANGING) || !IsWindow(hwnd)) return;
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

int Count(const Tabs& t) {
    return static_cast<int>(t.items.size());
}

bool Valid(const Tabs& t, int index) {
    return index >= 0 && index < Count(t);
}

void Redraw(const Tabs& t) {
    InvalidateRect(t.hwnd, nullptr, TRUE);
}

// WM_PAINT: the row of tabs over the raised display area, the chosen tab
// standing out.
LRESULT OnPaint(Tabs& t, WPARAM, LPARAM) {
    Paint(t.hwnd, t);
    return 0;
}

// WM_ERASEBKGND: nothing to erase, as the paint fills the control.
LRESULT OnEraseBkgnd(Tabs&, WPARAM, LPARAM) {
    return 1;
}

// WM_SETFONT: the tabs' font (NULL: the system font).
LRESULT OnSetFont(Tabs& t, WPARAM wp, LPARAM lp) {
    t.font = reinterpret_cast<HFONT>(wp);
    if (LOWORD(lp)) Redraw(t);
    return 0;
}

// WM_GETFONT: the tabs' font.
LRESULT OnGetFont(Tabs& t, WPARAM, LPARAM) {
    return reinterpret_cast<LRESULT>(t.font);
}

// WM_SETFOCUS and WM_KILLFOCUS: the chosen tab shows the focus, or no
// longer.
LRESULT OnFocus(Tabs& t, WPARAM, LPARAM) {
    Redraw(t);
    return 0;
}

// WM_GETDLGCODE: the arrows move between the tabs.
LRESULT OnGetDlgCode(Tabs&, WPARAM, LPARAM) {
    return DLGC_WANTARROWS;
}

// WM_LBUTTONDOWN: a click on a tab chooses it (TCN_SELCHANGING may refuse)
// and takes the focus with WS_TABSTOP.
LRESULT OnLButtonDown(Tabs& t, WPARAM, LPARAM lp) {
    const int i =
        HitTab(t.hwnd, t, POINT{static_cast<SHORT>(LOWORD(lp)), static_cast<SHORT>(HIWORD(lp))});
    if (i >= 0 && (GetWindowLongA(t.hwnd, GWL_STYLE) & WS_TABSTOP)) SetFocus(t.hwnd);
    Choose(t.hwnd, t, i);
    return 0;
}

// WM_KEYDOWN: Left and Right choose the neighbouring tab.
LRESULT OnKeyDown(Tabs& t, WPARAM wp, LPARAM) {
    if (wp == VK_LEFT) Choose(t.hwnd, t, t.current - 1);
    if (wp == VK_RIGHT) Choose(t.hwnd, t, t.current + 1);
    return 0;
}

// TCM_GETITEMCOUNT: the tabs.
LRESULT OnGetItemCount(Tabs& t, WPARAM, LPARAM) {
    return Count(t);
}

// TCM_INSERTITEMA: a tab at an index (past the end: at the end), the first
// one chosen; its index, or -1.
LRESULT OnInsertItem(Tabs& t, WPARAM wp, LPARAM lp) {
    const int index = static_cast<int>(wp);
    const auto* in = reinterpret_cast<const TCITEMA*>(lp);
    if (!in || index < 0) return -1;
    const int at = std::min(index, Count(t));
    Tab tab;
    Write(tab, *in);
    t.items.insert(t.items.begin() + at, tab);
    if (t.current >= at) ++t.current;
    if (t.current < 0) t.current = 0;  // the first tab is chosen
    Redraw(t);
    return at;
}

// TCM_DELETEITEM: the tab goes (none chosen when it was).
LRESULT OnDeleteItem(Tabs& t, WPARAM wp, LPARAM) {
    const int index = static_cast<int>(wp);
    if (!Valid(t, index)) return FALSE;
    t.items.erase(t.items.begin() + index);
    if (t.current == index)
        t.current = -1;
    else if (t.current > index)
        --t.current;
    Redraw(t);
    return TRUE;
}

// TCM_DELETEALLITEMS: every tab goes.
LRESULT OnDeleteAllItems(Tabs& t, WPARAM, LPARAM) {
    t.items.clear();
    t.current = -1;
    Redraw(t);
    return TRUE;
}

// TCM_GETITEMA: a tab's text, image and data, as the mask asks.
LRESULT OnGetItem(Tabs& t, WPARAM wp, LPARAM lp) {
    const int index = static_cast<int>(wp);
    auto* item = reinterpret_cast<TCITEMA*>(lp);
    if (!item || !Valid(t, index)) return FALSE;
    Read(t.items[static_cast<size_t>(index)], *item);
    return TRUE;
}

// TCM_SETITEMA: a tab's text, image and data, as the mask says.
LRESULT OnSetItem(Tabs& t, WPARAM wp, LPARAM lp) {
    const int index = static_cast<int>(wp);
    const auto* item = reinterpret_cast<const TCITEMA*>(lp);
    if (!item || !Valid(t, index)) return FALSE;
    Write(t.items[static_cast<size_t>(index)], *item);
    Redraw(t);
    return TRUE;
}

// TCM_GETCURSEL: the chosen tab, or -1.
LRESULT OnGetCurSel(Tabs& t, WPARAM, LPARAM) {
    return t.current;
}

// TCM_SETCURSEL: chooses a tab without asking the parent; the one before.
LRESULT OnSetCurSel(Tabs& t, WPARAM wp, LPARAM) {
    const int index = static_cast<int>(wp);
    if (!Valid(t, index)) return -1;
    const int before = t.current;
    t.current = index;
    Redraw(t);
    return before;
}

// TCM_GETITEMRECT: a tab's rectangle in client coordinates.
LRESULT OnGetItemRect(Tabs& t, WPARAM wp, LPARAM lp) {
    const int index = static_cast<int>(wp);
    if (!lp || !Valid(t, index)) return FALSE;
    *reinterpret_cast<RECT*>(lp) = TabRect(t.hwnd, t, index);
    return TRUE;
}

// TCM_HITTEST: the tab at a client point (TCHT_ONITEMLABEL), or -1
// (TCHT_NOWHERE).
LRESULT OnHitTest(Tabs& t, WPARAM, LPARAM lp) {
    auto* info = reinterpret_cast<TCHITTESTINFO*>(lp);
    if (!info) return -1;
    const int i = HitTab(t.hwnd, t, info->pt);
    info->flags = i >= 0 ? TCHT_ONITEMLABEL : TCHT_NOWHERE;
    return i;
}

// TCM_ADJUSTRECT: a window rectangle to the display area inside it
// (wParam FALSE), or a display area to the window around it (TRUE).
LRESULT OnAdjustRect(Tabs& t, WPARAM wp, LPARAM lp) {
    auto* r = reinterpret_cast<RECT*>(lp);
    if (!r) return 0;
    const int inset = kEdge + kMargin, row = RowHeight(t.hwnd, t);
    const int sign = wp ? -1 : 1;
    r->left += sign * inset;
    r->right -= sign * inset;
    r->top += sign * (row + inset);
    r->bottom -= sign * inset;
    return 0;
}

// TCM_SETPADDING: the space around each tab's label.
LRESULT OnSetPadding(Tabs& t, WPARAM, LPARAM lp) {
    t.padding = SIZE{LOWORD(lp), HIWORD(lp)};
    Redraw(t);
    return 0;
}

// TCM_SETIMAGELIST: the images the tabs show; the list before.
LRESULT OnSetImageList(Tabs& t, WPARAM, LPARAM lp) {
    HIMAGELIST before = t.images;
    t.images = reinterpret_cast<HIMAGELIST>(lp);
    Redraw(t);
    return reinterpret_cast<LRESULT>(before);
}

// TCM_GETIMAGELIST: the images the tabs show.
LRESULT OnGetImageList(Tabs& t, WPARAM, LPARAM) {
    return reinterpret_cast<LRESULT>(t.images);
}

constexpr Route<Tabs> kRoutes[] = {
    {WM_NCDESTROY, OnNcDestroy<Tabs>},
    {WM_PAINT, OnPaint},
    {WM_ERASEBKGND, OnEraseBkgnd},
    {WM_SETFONT, OnSetFont},
    {WM_GETFONT, OnGetFont},
    {WM_SETFOCUS, OnFocus},
    {WM_KILLFOCUS, OnFocus},
    {WM_GETDLGCODE, OnGetDlgCode},
    {WM_LBUTTONDOWN, OnLButtonDown},
    {WM_KEYDOWN, OnKeyDown},
    {TCM_GETITEMCOUNT, OnGetItemCount},
    {TCM_INSERTITEMA, OnInsertItem},
    {TCM_DELETEITEM, OnDeleteItem},
    {TCM_DELETEALLITEMS, OnDeleteAllItems},
    {TCM_GETITEMA, OnGetItem},
    {TCM_SETITEMA, OnSetItem},
    {TCM_GETCURSEL, OnGetCurSel},
    {TCM_SETCURSEL, OnSetCurSel},
    {TCM_GETITEMRECT, OnGetItemRect},
    {TCM_HITTEST, OnHitTest},
    {TCM_ADJUSTRECT, OnAdjustRect},
    {TCM_SETPADDING, OnSetPadding},
    {TCM_SETIMAGELIST, OnSetImageList},
    {TCM_GETIMAGELIST, OnGetImageList},
};

}  // namespace

LRESULT CALLBACK TabControlProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    return Dispatch(kRoutes, hwnd, msg, wp, lp);
}

}  // namespace plat::comctl
