// The progress bar: a range, a position and a step, drawn as chunks of the
// highlight colour in a sunken box.
#include <algorithm>

#include "comctl/common_controls.h"
#include "win/draw.h"
#include "win/paint.h"
#include "win/system_colours.h"

namespace plat::comctl {
namespace {

constexpr int kChunkGap = 2;  // pixels between chunks

struct Progress : WindowState {
    int low = 0, high = 100, pos = 0, step = 10;
};

void Set(HWND hwnd, Progress& p, int pos) {
    pos = std::clamp(pos, p.low, std::max(p.low, p.high));
    if (pos == p.pos) return;
    p.pos = pos;
    InvalidateRect(hwnd, nullptr, TRUE);
}

void Paint(HWND hwnd, const Progress& p) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    RECT r;
    GetClientRect(hwnd, &r);
    FillRect(dc, &r, GetSysColorBrush(COLOR_3DFACE));
    DrawEdge(dc, &r, BDR_SUNKENOUTER, BF_RECT | BF_ADJUST);
    r = RECT{r.left + 1, r.top + 1, r.right - 1,
             r.bottom - 1};  // a pixel of face around the chunks
    const int width = r.right - r.left, height = r.bottom - r.top;
    const int span = p.high - p.low;
    if (span > 0 && width > 0 && height > 0) {
        // The filled share of the width; chunks two thirds as wide as high,
        // the last one cut at the share.
        const int filled = static_cast<int>(static_cast<long long>(width) * (p.pos - p.low) / span);
        const int chunk = std::max(height * 2 / 3, 1);
        for (int x = 0; x < filled; x += chunk + kChunkGap) {
            RECT c{r.left + x, r.top, r.left + std::min(x + chunk, filled), r.bottom};
            FillRect(dc, &c, GetSysColorBrush(COLOR_HIGHLIGHT));
        }
    }
    EndPaint(hwnd, &ps);
}

// WM_PAINT: the sunken box and the chunks up to the position.
LRESULT OnPaint(Progress& p, WPARAM, LPARAM) {
    Paint(p.hwnd, p);
    return 0;
}

// WM_ERASEBKGND: nothing to erase, as the paint fills the box.
LRESULT OnEraseBkgnd(Progress&, WPARAM, LPARAM) {
    return 1;
}

// The range, the position kept within it; the range before in two words.
LRESULT SetRange(Progress& p, int low, int high) {
    const LRESULT before = MAKELONG(static_cast<WORD>(p.low), static_cast<WORD>(p.high));
    p.low = low;
    p.high = high;
    p.pos = std::clamp(p.pos, p.low, std::max(p.low, p.high));
    InvalidateRect(p.hwnd, nullptr, TRUE);
    return before;
}

// PBM_SETRANGE: the range from lParam's low word to its high.
LRESULT OnSetRange(Progress& p, WPARAM, LPARAM lp) {
    return SetRange(p, LOWORD(lp), HIWORD(lp));
}

// PBM_SETRANGE32: the range from wParam to lParam.
LRESULT OnSetRange32(Progress& p, WPARAM wp, LPARAM lp) {
    return SetRange(p, static_cast<int>(wp), static_cast<int>(lp));
}

// PBM_GETRANGE: the low end (wParam non-zero) or the high one, both through
// the PBRANGE given.
LRESULT OnGetRange(Progress& p, WPARAM wp, LPARAM lp) {
    if (auto* out = reinterpret_cast<PBRANGE*>(lp)) *out = PBRANGE{p.low, p.high};
    return wp ? p.low : p.high;
}

// PBM_SETPOS: the position, within the range; the position before.
LRESULT OnSetPos(Progress& p, WPARAM wp, LPARAM) {
    const int before = p.pos;
    Set(p.hwnd, p, static_cast<int>(wp));
    return before;
}

// PBM_DELTAPOS: the position moved by wParam; the position before.
LRESULT OnDeltaPos(Progress& p, WPARAM wp, LPARAM) {
    const int before = p.pos;
    Set(p.hwnd, p, p.pos + static_cast<int>(wp));
    return before;
}

// PBM_GETPOS: the position.
LRESULT OnGetPos(Progress& p, WPARAM, LPARAM) {
    return p.pos;
}

// PBM_SETSTEP: the step PBM_STEPIT takes; the step before.
LRESULT OnSetStep(Progress& p, WPARAM wp, LPARAM) {
    const int before = p.step;
    p.step = static_cast<int>(wp);
    return before;
}

// PBM_STEPIT: the position moved by the step, starting over past the end;
// the position before.
LRESULT OnStepIt(Progress& p, WPARAM, LPARAM) {
    const int before = p.pos;
    int next = p.pos + p.step;
    if (next > p.high) next = p.low + (next - p.high);  // starts over
    if (next < p.low) next = p.high - (p.low - next);
    Set(p.hwnd, p, next);
    return before;
}

constexpr Route<Progress> kRoutes[] = {
    {WM_NCDESTROY, OnNcDestroy<Progress>},
    {WM_PAINT, OnPaint},
    {WM_ERASEBKGND, OnEraseBkgnd},
    {PBM_SETRANGE, OnSetRange},
    {PBM_SETRANGE32, OnSetRange32},
    {PBM_GETRANGE, OnGetRange},
    {PBM_SETPOS, OnSetPos},
    {PBM_DELTAPOS, OnDeltaPos},
    {PBM_GETPOS, OnGetPos},
    {PBM_SETSTEP, OnSetStep},
    {PBM_STEPIT, OnStepIt},
};

}  // namespace

LRESULT CALLBACK ProgressProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    return Dispatch(kRoutes, hwnd, msg, wp, lp);
}

}  // namespace plat::comctl
