// The status bar: parts along the bottom of its parent (or its top with
// CCS_TOP), each with a text or owner drawing and a border kind, a simple
// mode of one part, and a size grip.
#include <algorithm>
#include <string>
#include <vector>

#include "comctl/common_controls.h"
#include "win/draw.h"
#include "win/gdi_text.h"
#include "win/metrics.h"
#include "win/owner_draw.h"
#include "win/paint.h"
#include "win/system_colours.h"

namespace plat::comctl {
namespace {

constexpr int kBorder = 2;      // pixels around the parts
constexpr int kPartGap = 2;     // pixels between parts
constexpr int kTextMargin = 3;  // pixels before a part's text
constexpr int kMaxParts = 256;

struct Part {
    int right = -1;  // client x of the right edge; -1: the bar's end
    std::string text;
    LPARAM ownerData = 0;
    UINT kind = 0;  // SBT_NOBORDERS, SBT_POPOUT, SBT_OWNERDRAW
};

struct StatusBar : WindowState {
    std::vector<Part> parts = std::vector<Part>(1);
    Part simplePart;
    bool simple = false;
    HFONT font = nullptr;
    bool placing = false;  // its own move sends it WM_SIZE too
};

DWORD StyleOf(HWND hwnd) {
    return static_cast<DWORD>(GetWindowLongA(hwnd, GWL_STYLE));
}

int BarHeight(HWND hwnd, const StatusBar& s) {
    return TextHeight(hwnd, s.font) + 2 * (kBorder + 1) + 2;
}

// Along the parent's client edge, its width, unless told to stay.
void PlaceAlong(HWND hwnd, const StatusBar& s, DWORD style) {
    HWND parent = GetParent(hwnd);
    if (!parent) return;
    RECT pc;
    GetClientRect(parent, &pc);
    const int h = BarHeight(hwnd, s);
    const bool top = (style & 0x3) == CCS_TOP;
    if (style & CCS_NOPARENTALIGN) {
        SetWindowPos(hwnd, nullptr, 0, 0, pc.right, h, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        return;
    }
    SetWindowPos(hwnd, nullptr, 0, top ? 0 : pc.bottom - h, pc.right, h,
                 SWP_NOZORDER | SWP_NOACTIVATE);
}

void Place(HWND hwnd, StatusBar& s) {
    const DWORD style = StyleOf(hwnd);
    if ((style & CCS_NORESIZE) || s.placing) return;
    s.placing = true;
    PlaceAlong(hwnd, s, style);
    s.placing = false;
}

RECT PartRect(HWND hwnd, const StatusBar& s, int i) {
    RECT c;
    GetClientRect(hwnd, &c);
    if (s.simple) return RECT{kBorder, kBorder, c.right - kBorder, c.bottom - kBorder};
    const int left = i == 0 ? kBorder : s.parts[static_cast<size_t>(i - 1)].right + kPartGap;
    int right = s.parts[static_cast<size_t>(i)].right;
    if (right < 0 || right > c.right - kBorder) right = c.right - kBorder;
    return RECT{std::min(left, right), kBorder, right, c.bottom - kBorder};
}

void DrawPart(HWND hwnd, HDC dc, const StatusBar& s, const Part& p, RECT r, int index) {
    if (!(p.kind & SBT_NOBORDERS))
        DrawEdge(dc, &r, (p.kind & SBT_POPOUT) ? BDR_RAISEDINNER : BDR_SUNKENOUTER, BF_RECT);
    RECT inner{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
    if (p.kind & SBT_OWNERDRAW) {
        DRAWITEMSTRUCT dis{0,
                           static_cast<UINT>(GetWindowLongA(hwnd, GWL_ID)),
                           static_cast<UINT>(index),
                           ODA_DRAWENTIRE,
                           0,
                           hwnd,
                           dc,
                           inner,
                           static_cast<ULONG_PTR>(p.ownerData)};
        SendMessageA(GetParent(hwnd), WM_DRAWITEM, dis.CtlID, reinterpret_cast<LPARAM>(&dis));
        return;
    }
    inner.left += kTextMargin;
    HGDIOBJ old = SelectControlFont(dc, s.font);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
    DrawTextA(dc, p.text.c_str(), static_cast<int>(p.text.size()), &inner,
              DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    SelectObject(dc, old);
}

void Paint(HWND hwnd, const StatusBar& s) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    RECT c;
    GetClientRect(hwnd, &c);
    FillRect(dc, &c, GetSysColorBrush(COLOR_3DFACE));
    if (s.simple) {
        DrawPart(hwnd, dc, s, s.simplePart, PartRect(hwnd, s, 0), SB_SIMPLEID);
    } else {
        for (size_t i = 0; i < s.parts.size(); ++i)
            DrawPart(hwnd, dc, s, s.parts[i], PartRect(hwnd, s, static_cast<int>(i)),
                     static_cast<int>(i));
    }
    if (StyleOf(hwnd) & SBARS_SIZEGRIP) {
        const int g = GetSystemMetrics(SM_CXVSCROLL);
        RECT grip{c.right - g, c.bottom - g, c.right, c.bottom};
        DrawFrameControl(dc, &grip, DFC_SCROLL, DFCS_SCROLLSIZEGRIP);
    }
    EndPaint(hwnd, &ps);
}

Part* PartAt(StatusBar& s, int index) {
    if (index == SB_SIMPLEID) return &s.simplePart;
    if (index < 0 || index >= static_cast<int>(s.parts.size())) return nullptr;
    return &s.parts[static_cast<size_t>(index)];
}

// WM_CREATE: the window's text is the first part's; the bar lines up
// along its parent.
LRESULT OnCreate(StatusBar& s, WPARAM, LPARAM lp) {
    const auto* cs = reinterpret_cast<const CREATESTRUCTA*>(lp);
    if (cs->lpszName) s.parts[0].text = cs->lpszName;
    Place(s.hwnd, s);
    return 0;
}

// WM_PAINT: the parts with their borders and texts (owner-drawn ones by
// WM_DRAWITEM), and the size grip.
LRESULT OnPaint(StatusBar& s, WPARAM, LPARAM) {
    Paint(s.hwnd, s);
    return 0;
}

// WM_ERASEBKGND: nothing to erase, as the paint fills the bar.
LRESULT OnEraseBkgnd(StatusBar&, WPARAM, LPARAM) {
    return 1;
}

// WM_SIZE: the parent passes its WM_SIZE on; the bar follows its width.
LRESULT OnSize(StatusBar& s, WPARAM, LPARAM) {
    Place(s.hwnd, s);
    InvalidateRect(s.hwnd, nullptr, TRUE);
    return 0;
}

// WM_SETFONT: the texts' font (NULL: the system font), the bar's height
// following it.
LRESULT OnSetFont(StatusBar& s, WPARAM wp, LPARAM lp) {
    s.font = reinterpret_cast<HFONT>(wp);
    Place(s.hwnd, s);
    if (LOWORD(lp)) InvalidateRect(s.hwnd, nullptr, TRUE);
    return 0;
}

// WM_GETFONT: the texts' font.
LRESULT OnGetFont(StatusBar& s, WPARAM, LPARAM) {
    return reinterpret_cast<LRESULT>(s.font);
}

// WM_SETTEXT: the first part's text.
LRESULT OnSetText(StatusBar& s, WPARAM, LPARAM lp) {
    s.parts[0].text = lp ? reinterpret_cast<LPCSTR>(lp) : "";
    InvalidateRect(s.hwnd, nullptr, TRUE);
    return TRUE;
}

// WM_NCHITTEST: the size grip lets the mouse through to the parent, which
// it sizes.
LRESULT OnNcHitTest(StatusBar& s, WPARAM wp, LPARAM lp) {
    if (StyleOf(s.hwnd) & SBARS_SIZEGRIP) {
        POINT p{static_cast<SHORT>(LOWORD(lp)), static_cast<SHORT>(HIWORD(lp))};
        ScreenToClient(s.hwnd, &p);
        RECT c;
        GetClientRect(s.hwnd, &c);
        const int g = GetSystemMetrics(SM_CXVSCROLL);
        if (p.x >= c.right - g && p.y >= c.bottom - g) return HTTRANSPARENT;
    }
    return DefWindowProcA(s.hwnd, WM_NCHITTEST, wp, lp);
}

// SB_SETPARTS: the parts by their right edges (-1: to the bar's end).
LRESULT OnSetParts(StatusBar& s, WPARAM wp, LPARAM lp) {
    const int n = static_cast<int>(wp);
    const auto* edges = reinterpret_cast<const int*>(lp);
    if (n <= 0 || n > kMaxParts || !edges) return FALSE;
    s.parts.resize(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) s.parts[static_cast<size_t>(i)].right = edges[i];
    InvalidateRect(s.hwnd, nullptr, TRUE);
    return TRUE;
}

// SB_GETPARTS: the parts' right edges, as many as the buffer holds; the
// parts.
LRESULT OnGetParts(StatusBar& s, WPARAM wp, LPARAM lp) {
    auto* edges = reinterpret_cast<int*>(lp);
    const int n = static_cast<int>(s.parts.size());
    for (int i = 0; edges && i < std::min(n, static_cast<int>(wp)); ++i)
        edges[i] = s.parts[static_cast<size_t>(i)].right;
    return n;
}

// SB_SETTEXTA: a part's text (or the owner's value with SBT_OWNERDRAW) and
// border kind.
LRESULT OnSetPartText(StatusBar& s, WPARAM wp, LPARAM lp) {
    Part* p = PartAt(s, static_cast<int>(wp & 0xFF));
    if (!p) return FALSE;
    p->kind = static_cast<UINT>(wp) & (SBT_NOBORDERS | SBT_POPOUT | SBT_OWNERDRAW);
    if (p->kind & SBT_OWNERDRAW) {
        p->ownerData = lp;
        p->text.clear();
    } else {
        p->text = lp ? reinterpret_cast<LPCSTR>(lp) : "";
    }
    InvalidateRect(s.hwnd, nullptr, TRUE);
    return TRUE;
}

// A part's text length and border kind in two words (the owner's value for
// an owner-drawn part), its text copied when `out` is given.
LRESULT PartText(StatusBar& s, WPARAM wp, char* out) {
    Part* p = PartAt(s, static_cast<int>(wp));
    if (!p) return 0;
    if (p->kind & SBT_OWNERDRAW) return p->ownerData;  // the owner's value
    if (out) {
        std::copy(p->text.begin(), p->text.end(), out);
        out[p->text.size()] = '\0';
    }
    return MAKELONG(static_cast<WORD>(p->text.size()), static_cast<WORD>(p->kind));
}

// SB_GETTEXTA: a part's text into the buffer; its length and kind.
LRESULT OnGetPartText(StatusBar& s, WPARAM wp, LPARAM lp) {
    return PartText(s, wp, reinterpret_cast<char*>(lp));
}

// SB_GETTEXTLENGTHA: a part's text length and kind.
LRESULT OnGetPartTextLength(StatusBar& s, WPARAM wp, LPARAM) {
    return PartText(s, wp, nullptr);
}

// SB_GETRECT: a part's rectangle (the simple part's in simple mode).
LRESULT OnGetRect(StatusBar& s, WPARAM wp, LPARAM lp) {
    const int i = static_cast<int>(wp);
    if (!lp || (!s.simple && (i < 0 || i >= static_cast<int>(s.parts.size())))) return FALSE;
    *reinterpret_cast<RECT*>(lp) = PartRect(s.hwnd, s, s.simple ? 0 : i);
    return TRUE;
}

// SB_SIMPLE: one part across the bar (TRUE), or the parts again.
LRESULT OnSimple(StatusBar& s, WPARAM wp, LPARAM) {
    s.simple = wp != 0;
    InvalidateRect(s.hwnd, nullptr, TRUE);
    return 0;
}

// SB_ISSIMPLE: whether the bar is in simple mode.
LRESULT OnIsSimple(StatusBar& s, WPARAM, LPARAM) {
    return s.simple ? TRUE : FALSE;
}

constexpr Route<StatusBar> kRoutes[] = {
    {WM_CREATE, OnCreate},
    {WM_NCDESTROY, OnNcDestroy<StatusBar>},
    {WM_PAINT, OnPaint},
    {WM_ERASEBKGND, OnEraseBkgnd},
    {WM_SIZE, OnSize},
    {WM_SETFONT, OnSetFont},
    {WM_GETFONT, OnGetFont},
    {WM_SETTEXT, OnSetText},
    {WM_NCHITTEST, OnNcHitTest},
    {SB_SETPARTS, OnSetParts},
    {SB_GETPARTS, OnGetParts},
    {SB_SETTEXTA, OnSetPartText},
    {SB_GETTEXTA, OnGetPartText},
    {SB_GETTEXTLENGTHA, OnGetPartTextLength},
    {SB_GETRECT, OnGetRect},
    {SB_SIMPLE, OnSimple},
    {SB_ISSIMPLE, OnIsSimple},
};

}  // namespace

LRESULT CALLBACK StatusBarProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    return Dispatch(kRoutes, hwnd, msg, wp, lp);
}

}  // namespace plat::comctl
