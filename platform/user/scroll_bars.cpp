// Scroll bars: the values of each window's bars (kept in its record), the
// calls that set and read them, drawing, and following the mouse on a
// pressed bar.
#include "user/scroll_bars.h"

#include <algorithm>

#include "gdi/gdi_objects.h"
#include "plat/assert.h"
#include "plat/window_services.h"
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

using Bar = ScrollBarState;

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

// A dragged thumb stands where the mouse put it, to the pixel, within the
// track; the position it stands for is what the owner hears.
ScrollLayout LayoutOf(const Place& p, const Bar& b) {
    ScrollValues v = b.values;
    if (b.tracking) v.pos = b.trackPos;
    const int thickness = p.Thickness();
    ScrollLayout l = LayOutScroll(v, p.Length(), thickness, kMinThumb,
                                  GetSystemMetrics(p.vertical ? SM_CYVSCROLL : SM_CXHSCROLL));
    if (b.tracking && l.thumbSize > 0)
        l.thumbStart = std::clamp(b.trackThumb, l.arrow, l.length - l.arrow - l.thumbSize);
    return l;
}

// The bar of a live window, or nullptr. Caller holds the lock.
Bar* LiveBar(HWND hwnd, int bar) {
    QX_ASSERT(HoldsTableLock());
    Window* w = FindWindowRecord(TheTable(), hwnd);
    return w ? &w->bars.Of(bar) : nullptr;
}

// A copy of the bar (a default one when the window is gone).
Bar BarOf(HWND hwnd, int bar) {
    Lock lock(TheTable().mu);
    const Bar* b = LiveBar(hwnd, bar);
    return b ? *b : Bar{};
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
    return ScrollTroughColours(dc);
}

// The focused control's thumb holds the caret, whose blinking shows the
// focus; it moves with the thumb.
void PlaceThumbCaret(HWND hwnd, const RECT& thumb) {
    if (GetFocus() != hwnd) return;
    POINT at{};
    if (GetCaretPos(&at) && at.x == thumb.left + 1 && at.y == thumb.top + 1) return;
    DestroyCaret();
    if (thumb.right - thumb.left <= 2 || thumb.bottom - thumb.top <= 2) return;
    CreateCaret(hwnd, reinterpret_cast<HBITMAP>(1), thumb.right - thumb.left - 2,
                thumb.bottom - thumb.top - 2);
    SetCaretPos(thumb.left + 1, thumb.top + 1);
    ShowCaret(hwnd);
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
    const COLORREF text = GetTextColor(dc), back = GetBkColor(dc);
    FillRect(dc, &track, TrackBrush(hwnd, bar, dc));
    SetTextColor(dc, text);
    SetBkColor(dc, back);
    const bool thumb =
        l.thumbSize > 0 && !off && (b.disabled & ESB_DISABLE_BOTH) != ESB_DISABLE_BOTH;
    RECT t{};
    if (thumb) {
        t = Span(p, l.thumbStart, l.thumbStart + l.thumbSize);
        RECT edge = t;
        DrawEdge(dc, &edge, EDGE_RAISED, BF_RECT | BF_MIDDLE);
    }
    if (bar == SB_CTL) PlaceThumbCaret(hwnd, t);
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
        if (Bar* b = LiveBar(hwnd, bar)) b->pressed = part;
    }
    Redraw(hwnd, bar);
}

}  // namespace

void PaintWindowBars(HWND hwnd, HDC dc, const FrameLayout& f) {
    PaintBar(hwnd, SB_VERT, dc, Place{f.vscroll, true});
    PaintBar(hwnd, SB_HORZ, dc, Place{f.hscroll, false});
}

namespace {

constexpr int kCodes[] = {0, SB_LINEUP, SB_PAGEUP, SB_THUMBTRACK, SB_PAGEDOWN, SB_LINEDOWN};

// A bar pressed with the mouse, followed until the button comes up.
struct BarTracking {
    HWND hwnd;
    int bar;
    Place p;
    POINT origin{};  // the bar's start on the screen
    Part part = kNone;
    ScrollLayout layout{};
    int grab = 0;  // where the thumb was taken, from its start
    POINT pointer{};
    DWORD period = 0, next = 0;  // the repeat, on the clock

    int Along(POINT at) const { return p.vertical ? at.y - origin.y : at.x - origin.x; }
    void Tell(int code, int pos) const { Notify(hwnd, bar, p.vertical, code, pos); }
};

// The part pressed and what it starts: false when the press does nothing
// (outside the bar, on a disabled arrow or a wholly disabled bar).
bool BeginTracking(BarTracking& t, POINT screen) {
    if (!t.p.Exists() || !IsWindowEnabled(t.hwnd)) return false;
    t.origin = POINT{t.p.r.left, t.p.r.top};
    if (t.bar == SB_CTL) {
        ClientToScreen(t.hwnd, &t.origin);
    } else {
        RECT wr;
        GetWindowRect(t.hwnd, &wr);
        t.origin = POINT{wr.left + t.p.r.left, wr.top + t.p.r.top};
    }
    const Bar b = BarOf(t.hwnd, t.bar);
    t.layout = LayoutOf(t.p, b);
    t.part = PartAt(t.layout, t.Along(screen));
    if (t.part == kNone) return false;
    if ((t.part == kLineUp && (b.disabled & ESB_DISABLE_UP)) ||
        (t.part == kLineDown && (b.disabled & ESB_DISABLE_DOWN)))
        return false;
    if ((b.disabled & ESB_DISABLE_BOTH) == ESB_DISABLE_BOTH) return false;
    SetCapture(t.hwnd);
    t.grab = t.Along(screen) - t.layout.thumbStart;
    t.pointer = screen;
    if (t.part == kThumb) {
        Lock lock(TheTable().mu);
        if (Bar* live = LiveBar(t.hwnd, t.bar)) {
            live->tracking = true;
            live->trackPos = live->values.pos;
            live->trackThumb = t.layout.thumbStart;
        }
    } else {
        SetPressed(t.hwnd, t.bar, t.part);
        t.Tell(kCodes[t.part], 0);
    }
    UINT delay = 1, speed = 31;
    SystemParametersInfoA(SPI_GETKEYBOARDDELAY, 0, &delay, 0);
    SystemParametersInfoA(SPI_GETKEYBOARDSPEED, 0, &speed, 0);
    t.period = RepeatPeriod(speed);
    t.next = GetTickCount() + (delay + 1) * 250;
    if (t.part != kThumb) SetTimer(t.hwnd, kRepeatTimer, t.period, nullptr);
    return true;
}

// The repeat timer: an arrow or the track repeats at the keyboard's speed
// while the pointer stays over the part pressed (the track on the far side
// of the thumb it pages towards).
void RepeatTracking(BarTracking& t) {
    const DWORD now = GetTickCount();
    while (static_cast<int32_t>(now - t.next) >= 0) {
        t.next += t.period;
        if (PartAt(LayoutOf(t.p, BarOf(t.hwnd, t.bar)), t.Along(t.pointer)) == t.part)
            t.Tell(kCodes[t.part], 0);
    }
}

// The pointer moved: the thumb follows it (SB_THUMBTRACK when its position
// changes); an arrow or the track is drawn pushed only while under it.
void MoveTracking(BarTracking& t, POINT pointer) {
    t.pointer = pointer;
    if (t.part != kThumb) {
        const bool over = PartAt(LayoutOf(t.p, BarOf(t.hwnd, t.bar)), t.Along(pointer)) == t.part;
        if (over != (BarOf(t.hwnd, t.bar).pressed == t.part))
            SetPressed(t.hwnd, t.bar, over ? t.part : kNone);
        return;
    }
    int pos = 0;
    bool moved = false, changed = false;
    {
        Lock lock(TheTable().mu);
        if (Bar* live = LiveBar(t.hwnd, t.bar)) {
            const int start = std::clamp(t.Along(pointer) - t.grab, t.layout.arrow,
                                         t.layout.length - t.layout.arrow - t.layout.thumbSize);
            pos = PositionAt(live->values, t.layout, start);
            moved = start != live->trackThumb;
            changed = pos != live->trackPos;
            live->trackThumb = start;
            live->trackPos = pos;
        }
    }
    if (moved) Redraw(t.hwnd, t.bar);
    if (changed) t.Tell(SB_THUMBTRACK, pos);
}

// One message of the loop; false when it ends the tracking. Other input
// waits for the bar's release; everything else is served.
bool TrackMessage(BarTracking& t, MSG& m) {
    switch (m.message) {
        case WM_TIMER:
            if (m.hwnd == t.hwnd && m.wParam == kRepeatTimer)
                RepeatTracking(t);
            else
                DispatchMessageA(&m);
            return true;
        case WM_MOUSEMOVE:
        case WM_NCMOUSEMOVE:
            MoveTracking(t, m.pt);
            return true;
        case WM_LBUTTONUP:
        case WM_NCLBUTTONUP:
        case WM_CANCELMODE:
            return false;
        default:
            if ((m.message >= WM_KEYFIRST && m.message <= WM_KEYLAST) ||
                (m.message >= WM_MOUSEFIRST && m.message <= WM_MOUSELAST))
                return true;
            TranslateMessage(&m);
            DispatchMessageA(&m);
            return true;
    }
}

// The button came up (or the window went): the thumb's last position is
// SB_THUMBPOSITION, then SB_ENDSCROLL.
void EndTracking(BarTracking& t) {
    if (IsWindow(t.hwnd)) KillTimer(t.hwnd, kRepeatTimer);
    if (GetCapture() == t.hwnd) ReleaseCapture();
    if (!IsWindow(t.hwnd)) return;
    if (t.part == kThumb) {
        int pos = 0;
        {
            Lock lock(TheTable().mu);
            if (Bar* live = LiveBar(t.hwnd, t.bar)) {
                live->tracking = false;
                pos = live->trackPos;
            }
        }
        t.Tell(SB_THUMBPOSITION, pos);
    }
    SetPressed(t.hwnd, t.bar, kNone);
    t.Tell(SB_ENDSCROLL, 0);
}

}  // namespace

void TrackScrollBar(HWND hwnd, int bar, POINT screen) {
    BarTracking t{hwnd, bar, PlaceOf(hwnd, bar)};
    if (!BeginTracking(t, screen)) return;
    bool going = true;
    while (going && IsWindow(hwnd) && GetCapture() == hwnd) {
        MSG m;
        if (!PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
            WaitMessage();
            continue;
        }
        if (FilterMessage(m, MSGF_SCROLLBAR)) continue;
        going = TrackMessage(t, m);
    }
    EndTracking(t);
}

}  // namespace plat::user

namespace plat {

void DrawScrollBarControl(HWND hwnd, HDC dc) {
    user::PaintBar(hwnd, SB_CTL, dc, user::PlaceOf(hwnd, SB_CTL));
}

HBRUSH ScrollTroughColours(HDC dc) {
    // One brush kept as the system's (a stock object, so it outlives a
    // fresh machine's drawing objects): an 8 x 8 one-bit checkerboard,
    // coloured by the DC's text and background colours.
    static HBRUSH checker = nullptr;
    {
        auto lock = gdi::Lock();
        if (!checker || !gdi::Get<gdi::Brush>(checker)) {
            static constexpr WORD kRows[8] = {0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55};
            HBITMAP bits = CreateBitmap(8, 8, 1, 1, kRows);
            checker = CreatePatternBrush(bits);
            DeleteObject(bits);
            gdi::FindObject(checker)->stock = true;
        }
    }
    SetTextColor(dc, GetSysColor(COLOR_SCROLLBAR));
    SetBkColor(dc, GetSysColor(COLOR_BTNHIGHLIGHT));
    return checker;
}

void PlaceScrollBarCaret(HWND hwnd) {
    const user::Place p = user::PlaceOf(hwnd, SB_CTL);
    RECT thumb{};
    if (p.Exists() && IsWindowEnabled(hwnd)) {
        const user::Bar b = user::BarOf(hwnd, SB_CTL);
        const user::ScrollLayout l = user::LayoutOf(p, b);
        if (l.thumbSize > 0 && (b.disabled & ESB_DISABLE_BOTH) != ESB_DISABLE_BOTH)
            thumb = user::Span(p, l.thumbStart, l.thumbStart + l.thumbSize);
    }
    user::PlaceThumbCaret(hwnd, thumb);
}

void TrackScrollBarControl(HWND hwnd, POINT screen) {
    user::TrackScrollBar(hwnd, SB_CTL, screen);
}

}  // namespace plat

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
        Bar* live = LiveBar(hwnd, nBar);
        if (!live) return 0;  // the window went (a procedure may destroy it)
        Bar& b = *live;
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
    const Bar* live = LiveBar(hwnd, nBar);
    if (!live) return FALSE;
    const Bar& b = *live;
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
            if (Bar* b = LiveBar(hWnd, bar)) {
                changed |= b->disabled != wArrows;
                b->disabled = wArrows;
            }
        }
        Redraw(hWnd, bar);
    }
    return changed ? TRUE : FALSE;
}

}  // extern "C"
