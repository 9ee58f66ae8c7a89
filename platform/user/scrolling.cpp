// ScrollDC, ScrollWindowEx and ScrollWindow.
#include "gdi/dc.h"
#include "user/painting.h"
#include "win/paint.h"

namespace plat::user {
namespace {

using gdi::Box;
using gdi::Region;
using gdi::RegionOp;

// Hands the uncovered region out through the optional region and rectangle.
int HandOut(const Region& uncovered, HRGN hrgn, LPRECT rect) {
    const Box b = uncovered.Empty() ? Box{} : uncovered.Bounds();
    if (rect) *rect = RECT{b.left, b.top, b.right, b.bottom};
    if (hrgn) {
        auto lock = gdi::Lock();
        auto* r = gdi::Get<gdi::RegionObject>(hrgn);
        if (!r) return ERROR;
        r->region = uncovered;
    }
    return uncovered.Empty()               ? NULLREGION
           : uncovered.Rects().size() == 1 ? SIMPLEREGION
                                           : COMPLEXREGION;
}

Box BoxOf(const RECT& r) {
    return Box{r.left, r.top, r.right, r.bottom};
}

}  // namespace
}  // namespace plat::user

using namespace plat::user;

extern "C" {

BOOL WINAPI ScrollDC(HDC hDC, int dx, int dy, const RECT* lprcScroll, const RECT* lprcClip,
                     HRGN hrgnUpdate, LPRECT lprcUpdate) {
    Region uncovered;
    {
        auto lock = plat::gdi::Lock();
        const plat::gdi::Dc* dc = plat::gdi::Get<plat::gdi::Dc>(hDC);
        if (!dc) return FALSE;
        const plat::gdi::Target t = plat::gdi::TargetOf(*dc);
        Box scroll{0, 0, t.width, t.height}, limit = scroll;
        if (lprcScroll && !plat::gdi::RectToDevice(dc->state, lprcScroll->left, lprcScroll->top,
                                                   lprcScroll->right, lprcScroll->bottom, scroll))
            return FALSE;
        if (lprcClip && !plat::gdi::RectToDevice(dc->state, lprcClip->left, lprcClip->top,
                                                 lprcClip->right, lprcClip->bottom, limit))
            return FALSE;
        uncovered = plat::gdi::ScrollPixels(*dc, dx, dy, scroll, limit);
    }
    return HandOut(uncovered, hrgnUpdate, lprcUpdate) != ERROR;
}

int WINAPI ScrollWindowEx(HWND hWnd, int dx, int dy, const RECT* prcScroll, const RECT* prcClip,
                          HRGN hrgnUpdate, LPRECT prcUpdate, UINT flags) {
    Window* w = Live(hWnd);
    if (!w) return ERROR;
    Hold hold(w);
    Box client;
    {
        Lock lock(TheTable().mu);
        client = Box{0, 0, w->client.right - w->client.left, w->client.bottom - w->client.top};
    }
    const Box scroll = prcScroll ? BoxOf(*prcScroll) : client;
    const Box limit = prcClip ? BoxOf(*prcClip) : client;
    HDC hdc = GetDCEx(hWnd, nullptr, 0);
    Region uncovered;
    {
        auto lock = plat::gdi::Lock();
        uncovered =
            plat::gdi::ScrollPixels(*plat::gdi::Get<plat::gdi::Dc>(hdc), dx, dy, scroll, limit);
    }
    ReleaseDC(hWnd, hdc);
    {
        Lock lock(TheTable().mu);
        // What was already invalid in the scrolled area moves with its pixels.
        Region inArea(scroll), moved;
        Region::Combine(inArea, Region(limit), RegionOp::And, inArea);
        Region::Combine(w->update, inArea, RegionOp::And, moved);
        if (!moved.Empty()) {
            Region::Combine(w->update, moved, RegionOp::Diff, w->update);
            moved.Offset(dx, dy);
            Region::Combine(moved, inArea, RegionOp::And, moved);
            Region::Combine(w->update, moved, RegionOp::Or, w->update);
        }
        if (flags & (SW_INVALIDATE | SW_ERASE))
            Redraw(w, &uncovered,
                   RDW_INVALIDATE | ((flags & SW_ERASE) ? RDW_ERASE : 0) | RDW_ALLCHILDREN);
    }
    if (flags & SW_SCROLLCHILDREN) {
        std::vector<HWND> children;
        {
            Lock lock(TheTable().mu);
            for (Window* c : w->children)
                if (Region(scroll).Overlaps(BoxOf(c->rect))) children.push_back(c->handle);
        }
        for (HWND h : children) {
            RECT r;
            GetWindowRect(h, &r);
            POINT p{r.left, r.top};
            ScreenToClient(hWnd, &p);
            SetWindowPos(h, nullptr, p.x + dx, p.y + dy, 0, 0,
                         SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW);
        }
    }
    return HandOut(uncovered, hrgnUpdate, prcUpdate);
}

BOOL WINAPI ScrollWindow(HWND hWnd, int XAmount, int YAmount, const RECT* lpRect,
                         const RECT* lpClipRect) {
    return ScrollWindowEx(hWnd, XAmount, YAmount, lpRect, lpClipRect, nullptr, nullptr,
                          SW_INVALIDATE | SW_ERASE | (lpRect ? 0 : SW_SCROLLCHILDREN)) != ERROR;
}

}  // extern "C"
