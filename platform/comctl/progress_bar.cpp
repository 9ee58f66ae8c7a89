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

struct Progress {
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

}  // namespace

LRESULT CALLBACK ProgressProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    if (OwnState<Progress>(hwnd, msg)) return 0;
    Progress* state = StateOf<Progress>(hwnd);
    if (!state) return DefWindowProcA(hwnd, msg, wp, lp);
    Progress& p = *state;
    switch (msg) {
        case WM_PAINT:
            Paint(hwnd, p);
            return 0;
        case WM_ERASEBKGND:
            return 1;
        case PBM_SETRANGE:
        case PBM_SETRANGE32: {
            const LRESULT before = MAKELONG(static_cast<WORD>(p.low), static_cast<WORD>(p.high));
            if (msg == PBM_SETRANGE) {
                p.low = LOWORD(lp);
                p.high = HIWORD(lp);
            } else {
                p.low = static_cast<int>(wp);
                p.high = static_cast<int>(lp);
            }
            p.pos = std::clamp(p.pos, p.low, std::max(p.low, p.high));
            InvalidateRect(hwnd, nullptr, TRUE);
            return before;
        }
        case PBM_GETRANGE: {
            if (auto* out = reinterpret_cast<PBRANGE*>(lp)) *out = PBRANGE{p.low, p.high};
            return wp ? p.low : p.high;
        }
        case PBM_SETPOS: {
            const int before = p.pos;
            Set(hwnd, p, static_cast<int>(wp));
            return before;
        }
        case PBM_DELTAPOS: {
            const int before = p.pos;
            Set(hwnd, p, p.pos + static_cast<int>(wp));
            return before;
        }
        case PBM_GETPOS:
            return p.pos;
        case PBM_SETSTEP: {
            const int before = p.step;
            p.step = static_cast<int>(wp);
            return before;
        }
        case PBM_STEPIT: {
            const int before = p.pos;
            int next = p.pos + p.step;
            if (next > p.high) next = p.low + (next - p.high);  // starts over
            if (next < p.low) next = p.high - (p.low - next);
            Set(hwnd, p, next);
            return before;
        }
        default:
            return DefWindowProcA(hwnd, msg, wp, lp);
    }
}

}  // namespace plat::comctl
