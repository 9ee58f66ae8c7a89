// Scroll bars: the values of each window's bars, the calls that set and read
// them, drawing, and following the mouse on a pressed bar.
#include "user/scroll_bars.h"

#include <algorithm>
#include <map>

#include "user/message_filter.h"
#include "user/queue.h"
#include "user/window_table.h"
#include "win/draw.h"
#include "win/errors.h"
#include "win/input.h"
#include "win/metrics.h"
#include "win/paint.h"
#include "win/system_colours.h"
#include "win/systime.h"

namespace plat::user {
namespace {

constexpr int kMinThumb = 8;               // pixels: the smallest proportional thumb
constexpr UINT_PTR kRepeatTimer = 0xFFFA;  // the tracking loop's own timer

struct Bar {
    ScrollValues values;
    UINT disabled = 0;  // ESB_DISABLE_ bits: the first and the last arrow
    bool tracking = false;
    int trackPos = 0;
    int pressed = 0;     // the Part held down, drawn pushed
    bool given = false;  // set by a call (a window bar may be set before it shows)
};

struct Bars {
    Bar horz, vert, ctl;
    Bar& Of(int bar) { return bar == SB_HORZ ? horz : bar == SB_VERT ? vert : ctl; }
};

// Guarded by the window table's lock; handles are never reused.
std::map<HWND, Bars>& AllBars() {
    static auto* bars = new std::map<HWND, Bars>;
    return *bars;
}

enum Part { kNone, kLineUp, kPageUp, kThumb, kPageDown, kLineDown };

// Where a bar lies in its window (window coordinates; SB_CTL: the client
// area) and which way; empty when the window has no such bar.
struct Place {
    RECT r{};
    bool vertical = false;
    bool Exists() const { return r.right > r.left && r.bottom > r.top; }
    int Length() const { return vertical ? r.bottom - r.top : r.right - r.left; }
    int Thickness() const { return vertical ? r.right - r.left : r.bottom - r.top; }
};

FrameLayout FrameOf(HWND hwnd) {
    Window* w = Live(hwnd);
    RECT wr{};
    GetWindowRect(hwnd, &wr);
    if (!w) return {};
    Lock lock(TheTable().mu);
    const bool menu = !IsChildWindow(*w) && w->id != 0;
    return LayOutFrame(w->style, w->exStyle, menu, wr.right - wr.left, wr.bottom - wr.top);
}

DWORD StyleOf(HWND hwnd) {
    return static_cast<DWORD>(GetWindowLongA(hwnd, GWL_STYLE));
}

Place PlaceOf(HWND hwnd, int bar) {
    Place p;
    if (bar == SB_CTL) {
        const DWORD style = StyleOf(hwnd);
        if (style & (SBS_SIZEBOX | SBS_SIZEGRIP)) return p;
        GetClientRect(hwnd, &p.r);
        p.vertical = (style & SBS_VERT) != 0;
        return p;
    }
    const FrameLayout f = FrameOf(hwnd);
    p.vertical = bar == SB_VERT;
    p.r = p.vertical ? f.vscroll : f.hscroll;
    return p;
}

ScrollLayout LayoutOf(const Place& p, const Bar& b) {
    ScrollValues v = b.values;
    if (b.tracking) v.pos = b.trackPos;
    const int thickness = p.Thickness();
    return LayOutScroll(v, p.Length(), thickness, kMinThumb,
                        GetSystemMetrics(p.vertical ? SM_CYVSCROLL : SM_CXHSCROLL));
}

Bar BarOf(HWND hwnd, int bar) {
    Lock lock(TheTable().mu);
    return AllBars()[hwnd].Of(bar);
}

// The part of a bar at `along` pixels from its start.
Part PartAt(const ScrollLayout& l, int along) {
    if (along < 0 || along >= l.length) return kNone;
    if (along < l.arrow) return kLineUp;
    if (along >= l.length - l.arrow) return kLineDown;
    if (l.thumbSize == 0) return kNone;
    if (along < l.thumbStart) return kPageUp;
    if (along < l.thumbStart + l.thumbSize) return kThumb;
    return kPageDown;
}

RECT Span(const Place& p, int from, int to) {
    return p.vertical ? RECT{p.r.left, p.r.top + from, p.r.right, p.r.top + to}
                      : RECT{p.r.left + from, p.r.top, p.r.left + to, p.r.bottom};
}

HBRUSH TrackBrush(HWND hwnd, int bar, HDC dc) {
    if (bar == SB_CTL) {
        if (HWND parent = GetParent(hwnd)) {
            auto brush = reinterpret_cast<HBRUSH>(SendMessageA(parent, WM_CTLCOLORSCROLLBAR,
                                                               reinterpret_cast<WPARAM>(dc),
                                                               reinterpret_cast<LPARAM>(hwnd)));
            if (brush) return brush;
        }
    }
    return GetSysColorBrush(COLOR_SCROLLBAR);
}

void PaintBar(HWND hwnd, int bar, HDC dc, const Place& p) {
    if (!p.Exists()) return;
    const Bar b = BarOf(hwnd, bar);
    const ScrollLayout l = LayoutOf(p, b);
    const bool off = !IsWindowEnabled(hwnd);
    auto arrow = [&](RECT r, UINT kind, UINT disabledBit, int part) {
        UINT state = kind;
        if (off || (b.disabled & disabledBit)) state |= DFCS_INACTIVE;
        if (b.pressed == part) state |= DFCS_PUSHED | DFCS_FLAT;
        DrawFrameControl(dc, &r, DFC_SCROLL, state);
    };
    arrow(Span(p, 0, l.arrow), p.vertical ? DFCS_SCROLLUP : DFCS_SCROLLLEFT, ESB_DISABLE_UP,
          kLineUp);
    arrow(Span(p, l.length - l.arrow, l.length), p.vertical ? DFCS_SCROLLDOWN : DFCS_SCROLLRIGHT,
          ESB_DISABLE_DOWN, kLineDown);
    const RECT track = Span(p, l.arrow, l.length - l.arrow);
    FillRect(dc, &track, TrackBrush(hwnd, bar, dc));
    const bool thumb =
        l.thumbSize > 0 && !off && (b.disabled & ESB_DISABLE_BOTH) != ESB_DISABLE_BOTH;
    if (thumb) {
        RECT t = Span(p, l.thumbStart, l.thumbStart + l.thumbSize);
        DrawEdge(dc, &t, EDGE_RAISED, BF_RECT | BF_MIDDLE);
    }
}

// Draws one bar now: a window bar into the window DC, the control into its
// client area.
void Redraw(HWND hwnd, int bar) {
    if (!IsWindowVisible(hwnd)) return;
    const Place p = PlaceOf(hwnd, bar);
    if (!p.Exists()) return;
    HDC dc = bar == SB_CTL ? GetDC(hwnd) : GetWindowDC(hwnd);
    PaintBar(hwnd, bar, dc, p);
    ReleaseDC(hwnd, dc);
}

bool HasBar(HWND hwnd, int bar) {
    if (bar == SB_CTL) return true;
    return (StyleOf(hwnd) & (bar == SB_VERT ? WS_VSCROLL : WS_HSCROLL)) != 0;
}

// Shows or hides window bars by their style; the frame is laid out anew.
void ShowWindowBars(HWND hwnd, DWORD styles, bool show) {
    const DWORD before = StyleOf(hwnd);
    const DWORD after = show ? before | styles : before & ~styles;
    if (after == before) return;
    SetWindowLongA(hwnd, GWL_STYLE, static_cast<LONG>(after));
    SetWindowPos(hwnd, nullptr, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
}

bool ValidBar(HWND hwnd, int bar) {
    if (!IsWindow(hwnd)) return false;
    if (bar < SB_HORZ || bar > SB_CTL) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    return true;
}

void Notify(HWND hwnd, int bar, bool vertical, int code, int pos) {
    const UINT msg = vertical ? WM_VSCROLL : WM_HSCROLL;
    const WPARAM wp = MAKELONG(code, static_cast<WORD>(pos));
    if (bar == SB_CTL)
        SendMessageA(GetParent(hwnd), msg, wp, reinterpret_cast<LPARAM>(hwnd));
    else
        SendMessageA(hwnd, msg, wp, 0);
}

void SetPressed(HWND hwnd, int bar, int part) {
    {
        Lock lock(TheTable().mu);
        AllBars()[hwnd].Of(bar).pressed = part;
    }
    Redraw(hwnd, bar);
}

}  // namespace

void PaintWindowBars(HWND hwnd, HDC dc, const FrameLayout& f) {
    PaintBar(hwnd, SB_VERT, dc, Place{f.vscroll, true});
    PaintBar(hwnd, SB_HORZ, dc, Place{f.hscroll, false});
}

void PaintControlBar(HWND hwnd, HDC dc) {
    PaintBar(hwnd, SB_CTL, dc, PlaceOf(hwnd, SB_CTL));
}

void ForgetScrollBars(HWND hwnd) {
    Lock lock(TheTable().mu);
    AllBars().erase(hwnd);
}

void TrackScrollBar(HWND hwnd, int bar, POINT screen) {
    const Place p = PlaceOf(hwnd, bar);
    if (!p.Exists() || !IsWindowEnabled(hwnd)) return;
    // The bar's origin on the screen.
    POINT origin{p.r.left, p.r.top};
    if (bar == SB_CTL) {
        ClientToScreen(hwnd, &origin);
    } else {
        RECT wr;
        GetWindowRect(hwnd, &wr);
        origin = POINT{wr.left + p.r.left, wr.top + p.r.top};
    }
    auto along = [&](POINT at) { return p.vertical ? at.y - origin.y : at.x - origin.x; };
    Bar b = BarOf(hwnd, bar);
    ScrollLayout l = LayoutOf(p, b);
    const Part part = PartAt(l, along(screen));
    if (part == kNone) return;
    if ((part == kLineUp && (b.disabled & ESB_DISABLE_UP)) ||
        (part == kLineDown && (b.disabled & ESB_DISABLE_DOWN)))
        return;
    if ((b.disabled & ESB_DISABLE_BOTH) == ESB_DISABLE_BOTH) return;

    static constexpr int kCodes[] = {0,           SB_LINEUP,  SB_PAGEUP, SB_THUMBTRACK,
                                     SB_PAGEDOWN, SB_LINEDOWN};
    const int code = kCodes[part];
    SetCapture(hwnd);
    const int grab = along(screen) - l.thumbStart;
    POINT pointer = screen;
    if (part == kThumb) {
        Lock lock(TheTable().mu);
        Bar& live = AllBars()[hwnd].Of(bar);
        live.tracking = true;
        live.trackPos = live.values.pos;
    } else {
        SetPressed(hwnd, bar, part);
        Notify(hwnd, bar, p.vertical, code, 0);
    }
    UINT delay = 1, speed = 31;
    SystemParametersInfoA(SPI_GETKEYBOARDDELAY, 0, &delay, 0);
    SystemParametersInfoA(SPI_GETKEYBOARDSPEED, 0, &speed, 0);
    const DWORD period = RepeatPeriod(speed);
    DWORD next = GetTickCount() + (delay + 1) * 250;
    if (part != kThumb) SetTimer(hwnd, kRepeatTimer, period, nullptr);

    // Whether a repeat still applies: the pointer over the pressed arrow, or
    // over the track on the far side of the thumb it pages towards.
    auto stillOver = [&] {
        const Bar now = BarOf(hwnd, bar);
        const Part at = PartAt(LayoutOf(p, now), along(pointer));
        return at == part;
    };
    bool done = false;
    while (!done && IsWindow(hwnd) && GetCapture() == hwnd) {
        MSG m;
        if (!PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
            WaitMessage();
            continue;
        }
        if (FilterMessage(m, MSGF_SCROLLBAR)) continue;
        switch (m.message) {
            case WM_TIMER:
                if (m.hwnd == hwnd && m.wParam == kRepeatTimer) {
                    const DWORD now = GetTickCount();
                    while (static_cast<int32_t>(now - next) >= 0) {
                        next += period;
                        if (stillOver()) Notify(hwnd, bar, p.vertical, code, 0);
                    }
                } else {
                    DispatchMessageA(&m);
                }
                break;
            case WM_MOUSEMOVE:
            case WM_NCMOUSEMOVE:
                pointer = m.pt;
                if (part == kThumb) {
                    int pos;
                    bool changed;
                    {
                        Lock lock(TheTable().mu);
                        Bar& live = AllBars()[hwnd].Of(bar);
                        pos = PositionAt(live.values, l, along(pointer) - grab);
                        changed = pos != live.trackPos;
                        live.trackPos = pos;
                    }
                    if (changed) {
                        Redraw(hwnd, bar);
                        Notify(hwnd, bar, p.vertical, SB_THUMBTRACK, pos);
                    }
                } else {
                    const bool over = PartAt(LayoutOf(p, BarOf(hwnd, bar)), along(pointer)) == part;
                    if (over != (BarOf(hwnd, bar).pressed == part))
                        SetPressed(hwnd, bar, over ? part : kNone);
                }
                break;
            case WM_LBUTTONUP:
            case WM_NCLBUTTONUP:
            case WM_CANCELMODE:
                done = true;
                break;
            default:
                // Other input waits for the bar's release; the rest is served.
                if ((m.message >= WM_KEYFIRST && m.message <= WM_KEYLAST) ||
                    (m.message >= WM_MOUSEFIRST && m.message <= WM_MOUSELAST))
                    break;
                TranslateMessage(&m);
                DispatchMessageA(&m);
        }
    }
    if (IsWindow(hwnd)) KillTimer(hwnd, kRepeatTimer);
    if (GetCapture() == hwnd) ReleaseCapture();
    if (!IsWindow(hwnd)) return;
    if (part == kThumb) {
        int pos;
        {
            Lock lock(TheTable().mu);
            Bar& live = AllBars()[hwnd].Of(bar);
            live.tracking = false;
            pos = live.trackPos;
        }
        Notify(hwnd, bar, p.vertical, SB_THUMBPOSITION, pos);
    }
    SetPressed(hwnd, bar, kNone);
    Notify(hwnd, bar, p.vertical, SB_ENDSCROLL, 0);
}

}  // namespace plat::user

using namespace plat::user;

extern "C" {

int WINAPI SetScrollInfo(HWND hwnd, int nBar, LPCSCROLLINFO lpsi, BOOL redraw) {
    if (!ValidBar(hwnd, nBar)) return 0;
    if (!lpsi ||
        (lpsi->cbSize != sizeof(SCROLLINFO) && lpsi->cbSize != sizeof(SCROLLINFO) - sizeof(int))) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    int span, pos;
    {
        Lock lock(TheTable().mu);
        Bar& b = AllBars()[hwnd].Of(nBar);
        b.given = true;
        if (lpsi->fMask & SIF_RANGE) {
            b.values.min = lpsi->nMin;
            b.values.max = lpsi->nMax;
        }
        if (lpsi->fMask & SIF_PAGE) b.values.page = lpsi->nPage;
        if (lpsi->fMask & SIF_POS) b.values.pos = lpsi->nPos;
        Clamp(b.values);
        span = TopPosition(b.values) - b.values.min;
        pos = b.values.pos;
        if ((lpsi->fMask & (SIF_RANGE | SIF_PAGE)) && (lpsi->fMask & SIF_DISABLENOSCROLL))
            b.disabled = span > 0 ? ESB_ENABLE_BOTH : ESB_DISABLE_BOTH;
    }
    // A window bar with nothing to scroll goes away unless told to stay
    // (then its arrows are disabled instead), and comes back with a range.
    if (nBar != SB_CTL && (lpsi->fMask & (SIF_RANGE | SIF_PAGE)) &&
        !(lpsi->fMask & SIF_DISABLENOSCROLL)) {
        const DWORD style = nBar == SB_VERT ? WS_VSCROLL : WS_HSCROLL;
        if (((StyleOf(hwnd) & style) != 0) != (span > 0)) {
            ShowWindowBars(hwnd, style, span > 0);
            return pos;
        }
    }
    if (redraw) Redraw(hwnd, nBar);
    return pos;
}

BOOL WINAPI GetScrollInfo(HWND hwnd, int nBar, LPSCROLLINFO lpsi) {
    if (!ValidBar(hwnd, nBar)) return FALSE;
    if (!lpsi || !(lpsi->fMask & SIF_ALL)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    Lock lock(TheTable().mu);
    const Bar& b = AllBars()[hwnd].Of(nBar);
    if (!b.given && !HasBar(hwnd, nBar)) {
        SetLastError(ERROR_NO_SCROLLBARS);
        return FALSE;
    }
    if (lpsi->fMask & SIF_RANGE) {
        lpsi->nMin = b.values.min;
        lpsi->nMax = b.values.max;
    }
    if (lpsi->fMask & SIF_PAGE) lpsi->nPage = b.values.page;
    if (lpsi->fMask & SIF_POS) lpsi->nPos = b.values.pos;
    if (lpsi->fMask & SIF_TRACKPOS) lpsi->nTrackPos = b.tracking ? b.trackPos : b.values.pos;
    return TRUE;
}

int WINAPI SetScrollPos(HWND hWnd, int nBar, int nPos, BOOL bRedraw) {
    if (!ValidBar(hWnd, nBar)) return 0;
    const int before = BarOf(hWnd, nBar).values.pos;
    SCROLLINFO si{sizeof si, SIF_POS, 0, 0, 0, nPos, 0};
    SetScrollInfo(hWnd, nBar, &si, bRedraw);
    return before;
}

int WINAPI GetScrollPos(HWND hWnd, int nBar) {
    SCROLLINFO si{sizeof si, SIF_POS, 0, 0, 0, 0, 0};
    return GetScrollInfo(hWnd, nBar, &si) ? si.nPos : 0;
}

BOOL WINAPI SetScrollRange(HWND hWnd, int nBar, int nMinPos, int nMaxPos, BOOL bRedraw) {
    if (!ValidBar(hWnd, nBar)) return FALSE;
    SCROLLINFO si{sizeof si, SIF_RANGE, nMinPos, nMaxPos, 0, 0, 0};
    SetScrollInfo(hWnd, nBar, &si, bRedraw);
    return TRUE;
}

BOOL WINAPI GetScrollRange(HWND hWnd, int nBar, int* lpMinPos, int* lpMaxPos) {
    if (!lpMinPos || !lpMaxPos) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    SCROLLINFO si{sizeof si, SIF_RANGE, 0, 0, 0, 0, 0};
    if (!GetScrollInfo(hWnd, nBar, &si)) {
        *lpMinPos = *lpMaxPos = 0;
        return FALSE;
    }
    *lpMinPos = si.nMin;
    *lpMaxPos = si.nMax;
    return TRUE;
}

BOOL WINAPI ShowScrollBar(HWND hWnd, int wBar, BOOL bShow) {
    if (!IsWindow(hWnd)) return FALSE;
    switch (wBar) {
        case SB_CTL:
            ShowWindow(hWnd, bShow ? SW_SHOW : SW_HIDE);
            return TRUE;
        case SB_HORZ:
            ShowWindowBars(hWnd, WS_HSCROLL, bShow != FALSE);
            return TRUE;
        case SB_VERT:
            ShowWindowBars(hWnd, WS_VSCROLL, bShow != FALSE);
            return TRUE;
        case SB_BOTH:
            ShowWindowBars(hWnd, WS_HSCROLL | WS_VSCROLL, bShow != FALSE);
            return TRUE;
        default:
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
    }
}

BOOL WINAPI EnableScrollBar(HWND hWnd, UINT wSBflags, UINT wArrows) {
    if (!IsWindow(hWnd) || wSBflags > SB_BOTH || wArrows > ESB_DISABLE_BOTH) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    bool changed = false;
    for (int bar : {SB_HORZ, SB_VERT, SB_CTL}) {
        const bool named = wSBflags == SB_BOTH ? bar != SB_CTL : bar == static_cast<int>(wSBflags);
        if (!named) continue;
        {
            Lock lock(TheTable().mu);
            Bar& b = AllBars()[hWnd].Of(bar);
            changed |= b.disabled != wArrows;
            b.disabled = wArrows;
        }
        Redraw(hWnd, bar);
    }
    return changed ? TRUE : FALSE;
}

}  // extern "C"
