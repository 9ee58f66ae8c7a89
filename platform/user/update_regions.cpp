// Update regions, WM_PAINT, BeginPaint and EndPaint, and what placement
// changes expose.
#include <algorithm>
#include <cstring>

#include "gdi/dc.h"
#include "plat/assert.h"
#include "user/painting.h"
#include "win/paint.h"

namespace plat::user {
namespace {

using gdi::Box;
using gdi::Region;
using gdi::RegionOp;

Box ClientBox(const Window& w) {
    return Box{0, 0, w.client.right - w.client.left, w.client.bottom - w.client.top};
}

bool NeedsPaint(const Window& w) {
    return Visible(w) && (!w.update.Empty() || w.internalPaint || w.frame);
}

int KindOf(const Region& r) {
    return r.Empty() ? NULLREGION : r.Rects().size() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

Window* Target(HWND h) {
    return h ? Live(h) : Desktop();
}

// Marks the area in the window, or in every top-level window when hWnd is
// NULL; nullptr for a bad handle.
Window* MarkEach(HWND hWnd, const Region* area, UINT flags) {
    Window* w = Target(hWnd);
    if (!w) return nullptr;
    Lock lock(TheTable().mu);
    if (w == Desktop()) {
        for (Window* top : w->children) Redraw(top, nullptr, flags | RDW_ALLCHILDREN);
    } else {
        Redraw(w, area, flags);
    }
    return w;
}

// Paints what the flags ask for now, after MarkEach (without the locks).
void PaintEach(Window* w, UINT flags) {
    if (!(flags & (RDW_UPDATENOW | RDW_ERASENOW))) return;
    std::vector<Window*> list =
        w == Desktop() ? std::vector<Window*>(w->children) : std::vector<Window*>{w};
    for (Window* x : list)
        PaintNow(x, (flags & RDW_ALLCHILDREN) || w == Desktop(), !(flags & RDW_UPDATENOW));
}

Region AreaOf(const RECT* r) {
    return Region(Box{r->left, r->top, r->right, r->bottom});
}

}  // namespace

void Redraw(Window* w, const Region* area, UINT flags) {
    QX_ASSERT(HoldsTableLock());
    const bool children =
        (flags & RDW_ALLCHILDREN) || (!(flags & RDW_NOCHILDREN) && !(w->style & WS_CLIPCHILDREN));
    // An area only invalidated, in a window with no child to pass it to,
    // joins the update area cut to the client box as it is read: the cut
    // is never made on its own (a large area would cost a pass more).
    constexpr UINT kPlainInvalidation =
        RDW_INVALIDATE | RDW_NOCHILDREN | RDW_ALLCHILDREN | RDW_UPDATENOW | RDW_ERASENOW;
    if (area && (flags & RDW_INVALIDATE) && !(flags & ~kPlainInvalidation) &&
        (!children || w->children.empty())) {
        if (Visible(*w)) Region::UnionWithCut(w->update, *area, ClientBox(*w));
        return;
    }
    // The area cut to the client box, made in r's own storage (an operand
    // as result would cost the area's size once more in a copy).
    Region r;
    if (area) {
        Region::Combine(*area, Region(ClientBox(*w)), RegionOp::And, r);
    } else {
        r.Set(ClientBox(*w));
    }
    if ((flags & RDW_INVALIDATE) && Visible(*w)) {
        Region::Combine(w->update, r, RegionOp::Or, w->update);
        if ((flags & RDW_ERASE) && !r.Empty()) w->erase = true;
        if (flags & RDW_FRAME) w->frame = true;
        if (flags & RDW_INTERNALPAINT) w->internalPaint = true;
    }
    if (flags & RDW_VALIDATE) {
        Region::Combine(w->update, r, RegionOp::Diff, w->update);
        if (w->update.Empty()) w->erase = false;
        if (flags & RDW_NOFRAME) w->frame = false;
        if (flags & RDW_NOINTERNALPAINT) w->internalPaint = false;
    }
    if (flags & RDW_NOERASE) w->erase = false;
    if (!children) return;
    for (Window* c : w->children) {
        // The child's whole window in the area: its frame too.
        Region inChild;
        Region::Combine(r, Region(Box{c->rect.left, c->rect.top, c->rect.right, c->rect.bottom}),
                        RegionOp::And, inChild);
        if (inChild.Empty()) continue;
        inChild.Offset(-c->client.left, -c->client.top);
        Redraw(c, &inChild, flags | ((flags & RDW_INVALIDATE) ? RDW_FRAME : 0));
    }
}

void PaintNow(Window* w, bool children, bool eraseOnly) {
    QX_ASSERT(!HoldsTableLock());
    Hold hold(w);
    bool due = false;
    {
        Lock lock(TheTable().mu);
        due = NeedsPaint(*w);
    }
    if (due && !eraseOnly) {
        Send(w, WM_PAINT);
    } else if (due) {
        bool frame = false, erase = false;
        {
            Lock lock(TheTable().mu);
            std::swap(frame, w->frame);
            std::swap(erase, w->erase);
        }
        if (frame) Send(w, WM_NCPAINT, 1);
        if (erase) {
            HDC dc = GetDC(w->handle);
            Send(w, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc));
            ReleaseDC(w->handle, dc);
        }
    }
    if (!children || w->dead) return;
    std::vector<HWND> kids;
    {
        Lock lock(TheTable().mu);
        for (Window* c : w->children) kids.push_back(c->handle);
    }
    for (HWND h : kids) {
        Window* c;
        {
            Lock lock(TheTable().mu);
            c = FindWindowRecord(TheTable(), h);
        }
        // Painted without the lock: a procedure may destroy its siblings.
        if (c) PaintNow(c, true, eraseOnly);
    }
}

namespace {
Window* FirstToPaint(Window* w, HWND filter) {
    if (!Visible(*w)) return nullptr;
    if (NeedsPaint(*w) && (!filter || filter == w->handle)) return w;
    for (Window* c : w->children)
        if (Window* found = FirstToPaint(c, filter)) return found;
    return nullptr;
}
}  // namespace

HWND WindowToPaint(unsigned thread, HWND filter) {
    Table& t = TheTable();
    Lock lock(t.mu);
    for (Window* top : Desktop()->children) {
        if (top->thread != thread) continue;
        if (Window* w = FirstToPaint(top, filter)) return w->handle;
    }
    return nullptr;
}

Placement PlacementOf(const Window& w) {
    QX_ASSERT(HoldsTableLock());
    Placement p;
    p.visible = Visible(w);
    p.window = ScreenBox(w, true);
    p.client = ScreenBox(w, false);
    p.topLevel = ScreenBox(*TopLevelOf(const_cast<Window*>(&w)), true);
    if (IsChildWindow(w)) {
        p.shown = VisibleRegion(w, true, false, (w.style & WS_CLIPSIBLINGS) != 0);
        Region all(p.window);
        p.covered = VisibleRegion(w, true, false, true);
        Region::Combine(all, p.covered, RegionOp::Diff, p.covered);
    }
    return p;
}

namespace {

// A moved child: its pixels travel with it inside the top-level surface
// (only its client area's, where it changed size too; none where its class
// redraws on that change), and the rest of where it shows now is painted
// anew. Caller holds the lock.
void CarryMovedChild(Window* w, const Placement& before, const Placement& now, bool sized,
                     bool redrawAll) {
    QX_ASSERT(HoldsTableLock());
    Window& top = *TopLevelOf(w);
    const gdi::Surface s = SurfaceOf(top);
    // A size change may change the frame: the client area's own move counts.
    const LONG dx =
        sized ? now.client.left - before.client.left : now.window.left - before.window.left;
    const LONG dy = sized ? now.client.top - before.client.top : now.window.top - before.window.top;
    Region carried;
    if (!redrawAll) {
        carried = before.shown;
        if (sized) Region::Combine(carried, Region(before.client), RegionOp::And, carried);
        carried.Offset(dx, dy);
        Region::Combine(carried, now.shown, RegionOp::And, carried);
        if (sized) Region::Combine(carried, Region(now.client), RegionOp::And, carried);
    }
    // In the surface, with the sources inside it too.
    const int ox = static_cast<int>(top.rect.left), oy = static_cast<int>(top.rect.top);
    Region inSurface = carried;
    inSurface.Offset(-ox, -oy);
    Region::Combine(inSurface, Region(Box{0, 0, s.width, s.height}), RegionOp::And, inSurface);
    Region::Combine(
        inSurface,
        Region(Box{static_cast<int32_t>(dx), static_cast<int32_t>(dy),
                   static_cast<int32_t>(s.width + dx), static_cast<int32_t>(s.height + dy)}),
        RegionOp::And, inSurface);
    if (!inSurface.Empty())
        gdi::MovePixels(s, inSurface, static_cast<int>(dx), static_cast<int>(dy));
    Region fresh = now.shown;
    inSurface.Offset(ox, oy);
    Region::Combine(fresh, inSurface, RegionOp::Diff, fresh);
    const POINT c = ClientOrigin(*w);
    fresh.Offset(-c.x, -c.y);
    if (sized) w->frame = true;
    Redraw(w, &fresh, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
}

}  // namespace

void AfterPlacement(Window* w, const Placement& before, UINT flags) {
    QX_ASSERT(!HoldsTableLock());
    Lock lock(TheTable().mu);
    if (w->dead) return;
    // The screen shows the top-level window where it was and where it is.
    Damage(before.topLevel);
    Damage(ScreenBox(*TopLevelOf(w), true));
    if (flags & SWP_NOREDRAW) return;
    const Placement now = PlacementOf(*w);
    const bool moved = now.window.left != before.window.left || now.window.top != before.window.top;
    const bool sized =
        (now.window.right - now.window.left) != (before.window.right - before.window.left) ||
        (now.window.bottom - now.window.top) != (before.window.bottom - before.window.top);
    const bool clientSized =
        (now.client.right - now.client.left) != (before.client.right - before.client.left) ||
        (now.client.bottom - now.client.top) != (before.client.bottom - before.client.top);
    const bool child = IsChildWindow(*w);
    // A changed frame (a menu bar's items, the style) is drawn again even
    // where nothing moved.
    if ((flags & SWP_FRAMECHANGED) && now.visible) w->frame = true;
    if (!moved && !sized && !clientSized && now.visible == before.visible) {
        // A reordered child: what siblings covered before and no longer do.
        if (child && now.visible) {
            Region fresh;
            Region::Combine(before.covered, now.covered, RegionOp::Diff, fresh);
            const POINT c = ClientOrigin(*w);
            fresh.Offset(-c.x, -c.y);
            if (!fresh.Empty())
                Redraw(w, &fresh, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
        }
        return;
    }
    // What the window no longer covers shows its parent and siblings again.
    if (child && before.visible) {
        Region exposed(before.window);
        if (now.visible) Region::Combine(exposed, Region(now.window), RegionOp::Diff, exposed);
        const POINT o = ClientOrigin(*w->parent);
        exposed.Offset(-o.x, -o.y);
        Redraw(w->parent, &exposed, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
        // Redraw went into w as well where the old and new places meet.
    }
    if (!now.visible) return;
    if (!before.visible) {
        Redraw(w, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
        return;
    }
    // A size change: the whole client area with CS_HREDRAW/CS_VREDRAW when
    // that side changed, else only what was added; the frame in any case.
    const UINT cs = w->cls->style;
    const bool widthChanged =
        (now.client.right - now.client.left) != (before.client.right - before.client.left);
    const bool heightChanged =
        (now.client.bottom - now.client.top) != (before.client.bottom - before.client.top);
    const bool redrawAll =
        ((cs & CS_HREDRAW) && widthChanged) || ((cs & CS_VREDRAW) && heightChanged);
    const bool clientMoved =
        now.client.left - now.window.left != before.client.left - before.window.left ||
        now.client.top - now.window.top != before.client.top - before.window.top;
    if (child && (moved || clientMoved)) {
        CarryMovedChild(w, before, now, sized || clientSized || clientMoved, redrawAll);
        return;
    }
    if (!sized && !clientSized) return;
    Region area(Box{0, 0, now.client.right - now.client.left, now.client.bottom - now.client.top});
    if (!redrawAll)
        Region::Combine(area,
                        Region(Box{0, 0, before.client.right - before.client.left,
                                   before.client.bottom - before.client.top}),
                        RegionOp::Diff, area);
    w->frame = true;
    Redraw(w, &area, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

}  // namespace plat::user

using namespace plat::user;

extern "C" {

BOOL WINAPI RedrawWindow(HWND hWnd, const RECT* lprcUpdate, HRGN hrgnUpdate, UINT flags) {
    Window* w = nullptr;
    if (hrgnUpdate) {
        // The caller's region is read where it lies, under the drawing lock
        // (taken before the table's, as drawing does when it asks for a
        // view), which is let go before anything is painted.
        auto lock = plat::gdi::Lock();
        const auto* r = plat::gdi::Get<plat::gdi::RegionObject>(hrgnUpdate);
        if (!r) return FALSE;
        w = MarkEach(hWnd, &r->region, flags);
    } else if (lprcUpdate) {
        const Region area = AreaOf(lprcUpdate);
        w = MarkEach(hWnd, &area, flags);
    } else {
        w = MarkEach(hWnd, nullptr, flags);
    }
    if (!w) return FALSE;
    PaintEach(w, flags);
    return TRUE;
}

BOOL WINAPI InvalidateRect(HWND hWnd, const RECT* lpRect, BOOL bErase) {
    return RedrawWindow(hWnd, lpRect, nullptr, RDW_INVALIDATE | (bErase ? RDW_ERASE : 0));
}

BOOL WINAPI InvalidateRgn(HWND hWnd, HRGN hRgn, BOOL bErase) {
    return RedrawWindow(hWnd, nullptr, hRgn, RDW_INVALIDATE | (bErase ? RDW_ERASE : 0));
}

BOOL WINAPI ValidateRect(HWND hWnd, const RECT* lpRect) {
    return RedrawWindow(hWnd, lpRect, nullptr, RDW_VALIDATE);
}

BOOL WINAPI ValidateRgn(HWND hWnd, HRGN hRgn) {
    return RedrawWindow(hWnd, nullptr, hRgn, RDW_VALIDATE);
}

BOOL WINAPI GetUpdateRect(HWND hWnd, LPRECT lpRect, BOOL bErase) {
    Window* w = Live(hWnd);
    if (!w) return FALSE;
    if (bErase) PaintNow(w, false, true);
    Lock lock(TheTable().mu);
    const Box b = w->update.Empty() ? Box{} : w->update.Bounds();
    if (lpRect) *lpRect = RECT{b.left, b.top, b.right, b.bottom};
    return w->update.Empty() ? FALSE : TRUE;
}

int WINAPI GetUpdateRgn(HWND hWnd, HRGN hRgn, BOOL bErase) {
    Window* w = Live(hWnd);
    if (!w) return ERROR;
    if (bErase) PaintNow(w, false, true);
    Region copy;
    {
        Lock lock(TheTable().mu);
        copy = w->update;
    }
    auto lock = plat::gdi::Lock();
    auto* r = plat::gdi::Get<plat::gdi::RegionObject>(hRgn);
    if (!r) return ERROR;
    r->region = std::move(copy);
    return KindOf(r->region);
}

BOOL WINAPI UpdateWindow(HWND hWnd) {
    Window* w = Live(hWnd);
    if (!w) return FALSE;
    PaintNow(w, false, false);
    return TRUE;
}

HDC WINAPI BeginPaint(HWND hWnd, LPPAINTSTRUCT lpPaint) {
    Window* w = Live(hWnd);
    if (!w || !lpPaint) return nullptr;
    Hold hold(w);
    HideCaret(hWnd);
    bool frame = false;
    {
        Lock lock(TheTable().mu);
        std::swap(frame, w->frame);
    }
    if (frame) Send(w, WM_NCPAINT, 1);
    Region update;
    bool erase = false;
    {
        Lock lock(TheTable().mu);
        std::swap(update, w->update);
        std::swap(erase, w->erase);
        w->internalPaint = false;
    }
    HDC dc = GetDCEx(hWnd, nullptr, 0);
    {
        auto lock = plat::gdi::Lock();
        if (auto* d = plat::gdi::Get<plat::gdi::Dc>(dc)) d->deviceClip = update;
    }
    std::memset(lpPaint, 0, sizeof *lpPaint);
    lpPaint->hdc = dc;
    const Box b = update.Empty() ? Box{} : update.Bounds();
    lpPaint->rcPaint = RECT{b.left, b.top, b.right, b.bottom};
    // fErase: the background still needs erasing (WM_ERASEBKGND left it).
    if (erase)
        lpPaint->fErase = Send(w, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc)) ? FALSE : TRUE;
    return dc;
}

BOOL WINAPI EndPaint(HWND hWnd, const PAINTSTRUCT* lpPaint) {
    if (!lpPaint) return FALSE;
    ReleaseDC(hWnd, lpPaint->hdc);
    ShowCaret(hWnd);
    return TRUE;
}

}  // extern "C"
