// The DCs of windows: GetDC, GetDCEx, GetWindowDC and ReleaseDC.
#include "gdi/dc.h"
#include "user/painting.h"
#include "win/errors.h"
#include "win/paint.h"

namespace plat::user {
namespace {

// A DC kept between uses (a CS_OWNDC window's or a CS_CLASSDC class's).
bool Kept(HDC dc) {
    Table& t = TheTable();
    Lock lock(t.mu);
    for (const auto& [h, w] : t.windows)
        if (!w->dead && (w->ownDc == dc || w->cls->classDc == dc)) return true;
    return false;
}

// The limit GetDCEx was given, in the DC's units; the handle is taken over.
void Limit(gdi::Dc& dc, HRGN rgn, DWORD flags) {
    dc.deviceClip.reset();
    if (!rgn || !(flags & (DCX_INTERSECTRGN | DCX_EXCLUDERGN))) return;
    const auto* r = gdi::Get<gdi::RegionObject>(rgn);
    if (!r) return;
    if (flags & DCX_INTERSECTRGN) {
        dc.deviceClip = r->region;
    } else {
        gdi::Region all(gdi::Box{INT32_MIN / 2, INT32_MIN / 2, INT32_MAX / 2, INT32_MAX / 2});
        gdi::Region::Combine(all, r->region, gdi::RegionOp::Diff, all);
        dc.deviceClip = std::move(all);
    }
    gdi::RemoveObject(rgn);
}

}  // namespace
}  // namespace plat::user

using namespace plat::user;

extern "C" {

HDC WINAPI GetDCEx(HWND hWnd, HRGN hrgnClip, DWORD flags) {
    Window* w = hWnd ? Live(hWnd) : Desktop();
    if (!w) return nullptr;
    if (w == Desktop()) return plat::gdi::NewDisplayDc(nullptr, 0);
    HDC dc = nullptr;
    {
        Lock lock(TheTable().mu);
        const UINT style = w->cls->style;
        const bool cached = (flags & (DCX_CACHE | DCX_WINDOW)) != 0;
        if (!cached && (style & CS_OWNDC)) {
            if (!w->ownDc) w->ownDc = plat::gdi::NewDisplayDc(hWnd, flags);
            dc = w->ownDc;
        } else if (!cached && (style & CS_CLASSDC)) {
            if (!w->cls->classDc) w->cls->classDc = plat::gdi::NewDisplayDc(hWnd, flags);
            dc = w->cls->classDc;
        } else {
            dc = plat::gdi::NewDisplayDc(hWnd, flags);
        }
    }
    auto lock = plat::gdi::Lock();
    plat::gdi::Dc* d = plat::gdi::Get<plat::gdi::Dc>(dc);
    d->window = hWnd;
    d->windowFlags = flags;
    Limit(*d, hrgnClip, flags);
    return dc;
}

HDC WINAPI GetDC(HWND hWnd) {
    return GetDCEx(hWnd, nullptr, 0);
}

HDC WINAPI GetWindowDC(HWND hWnd) {
    return GetDCEx(hWnd, nullptr, DCX_WINDOW);
}

// Releases a display DC (a kept one stays for its window or class, its
// limit dropped); 0 for anything else (a memory DC is deleted with
// DeleteDC).
int WINAPI ReleaseDC(HWND, HDC hDC) {
    const bool kept = Kept(hDC);
    auto lock = plat::gdi::Lock();
    plat::gdi::Object* o = plat::gdi::FindObject(hDC);
    if (!o || o->type != OBJ_DC) return 0;
    if (kept)
        static_cast<plat::gdi::Dc*>(o)->deviceClip.reset();
    else
        plat::gdi::RemoveObject(hDC);
    return 1;
}

}  // extern "C"
