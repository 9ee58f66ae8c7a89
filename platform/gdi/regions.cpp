// Region objects.
#include <algorithm>
#include <cstring>

#include "gdi/gdi_objects.h"
#include "win/errors.h"

using namespace plat::gdi;

namespace {

// Creates, changes, compares and serialises rectangle-based regions behind handles. Calls that
// look up a handle take the lock first and hold it until they return, because they work on the
// Region stored inside the object. New regions are built as plain values, then wrapped in an
// object by Add. Rectangles given as separate corners may come in any order: (10, 0, 2, 5) is
// stored as left 2, right 10.
Box Ordered(int x1, int y1, int x2, int y2) {
    return Box{std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)};
}

// Does not lock, so the caller must hold the lock; the region is moved into the new object.
HRGN Add(Region r) {
    auto o = std::make_unique<RegionObject>();
    o->region = std::move(r);
    return HandleAs<HRGN>(AddObject(std::move(o)));
}

RECT RectOf(const Box& b) {
    return RECT{b.left, b.top, b.right, b.bottom};
}

}  // namespace

extern "C" {

HRGN WINAPI CreateRectRgn(int x1, int y1, int x2, int y2) {
    auto lock = Lock();
    return Add(Region(Ordered(x1, y1, x2, y2)));
}

HRGN WINAPI CreateRectRgnIndirect(const RECT* lprect) {
    if (!lprect) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return CreateRectRgn(lprect->left, lprect->top, lprect->right, lprect->bottom);
}

BOOL WINAPI SetRectRgn(HRGN hrgn, int left, int top, int right, int bottom) {
    auto lock = Lock();
    RegionObject* r = Get<RegionObject>(hrgn);
    if (!r) return FALSE;
    r->region.Set(Ordered(left, top, right, bottom));
    return TRUE;
}

int WINAPI CombineRgn(HRGN hrgnDst, HRGN hrgnSrc1, HRGN hrgnSrc2, int iMode) {
    auto lock = Lock();
    RegionObject* dst = Get<RegionObject>(hrgnDst);
    const RegionObject* a = Get<RegionObject>(hrgnSrc1);
    if (!dst || !a) return ERROR;
    // Copying is settled before the second source is looked up, so hrgnSrc2 may be null or stale
    // in this mode.
    if (iMode == RGN_COPY) {
        dst->region = a->region;
        return dst->region.Complexity();
    }
    const RegionObject* b = Get<RegionObject>(hrgnSrc2);
    if (!b) return ERROR;
    // The cast below relies on RegionOp sharing its values with the RGN_ constants, so modes
    // outside RGN_AND to RGN_DIFF have to stop here.
    if (iMode < RGN_AND || iMode > RGN_DIFF) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return ERROR;
    }
    // The destination handle may also be one of the sources, so Combine can receive the same
    // Region as input and output.
    Region::Combine(a->region, b->region, static_cast<RegionOp>(iMode), dst->region);
    return dst->region.Complexity();
}

int WINAPI OffsetRgn(HRGN hrgn, int x, int y) {
    auto lock = Lock();
    RegionObject* r = Get<RegionObject>(hrgn);
    if (!r) return ERROR;
    if (!r->region.Offset(x, y)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return ERROR;
    }
    return r->region.Complexity();
}

int WINAPI GetRgnBox(HRGN hrgn, LPRECT lprc) {
    auto lock = Lock();
    const RegionObject* r = Get<RegionObject>(hrgn);
    if (!r || !lprc) return ERROR;
    *lprc = RectOf(r->region.Bounds());
    return r->region.Complexity();
}

BOOL WINAPI PtInRegion(HRGN hrgn, int x, int y) {
    auto lock = Lock();
    const RegionObject* r = Get<RegionObject>(hrgn);
    return r && r->region.Contains(x, y);
}

BOOL WINAPI RectInRegion(HRGN hrgn, const RECT* lprect) {
    auto lock = Lock();
    const RegionObject* r = Get<RegionObject>(hrgn);
    if (!r || !lprect) return FALSE;
    return r->region.Overlaps(Ordered(lprect->left, lprect->top, lprect->right, lprect->bottom));
}

BOOL WINAPI EqualRgn(HRGN hrgn1, HRGN hrgn2) {
    auto lock = Lock();
    const RegionObject* a = Get<RegionObject>(hrgn1);
    const RegionObject* b = Get<RegionObject>(hrgn2);
    // ERROR is 0, so a bad handle reads as "not equal".
    if (!a || !b) return ERROR;
    return a->region == b->region;
}

DWORD WINAPI GetRegionData(HRGN hrgn, DWORD nCount, LPRGNDATA lpRgnData) {
    auto lock = Lock();
    const RegionObject* r = Get<RegionObject>(hrgn);
    if (!r) return 0;
    const std::vector<Box>& rects = r->region.Rects();
    const size_t bytes = sizeof(RGNDATAHEADER) + rects.size() * sizeof(RECT);
    // A null buffer asks for the size: two rectangles need a 32-byte header plus 2 * 16 bytes, so
    // 64.
    if (!lpRgnData) return static_cast<DWORD>(bytes);
    if (nCount < bytes) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    RGNDATAHEADER h{};
    h.dwSize = sizeof h;
    h.iType = RDH_RECTANGLES;
    h.nCount = static_cast<DWORD>(rects.size());
    h.nRgnSize = static_cast<DWORD>(rects.size() * sizeof(RECT));
    h.rcBound = RectOf(r->region.Bounds());
    // Copying bytes rather than writing through the pointer means the buffer needs no particular
    // alignment.
    std::memcpy(lpRgnData, &h, sizeof h);
    char* at = reinterpret_cast<char*>(lpRgnData) + sizeof h;
    for (const Box& b : rects) {
        const RECT rc = RectOf(b);
        std::memcpy(at, &rc, sizeof rc);
        at += sizeof rc;
    }
    // Success returns the caller's buffer size, not the bytes written: a 100-byte buffer for a
    // 64-byte region gives 100.
    return nCount;
}

HRGN WINAPI ExtCreateRegion(const XFORM* lpx, DWORD nCount, const RGNDATA* lpData) {
    // Only a null or identity transform is accepted; any other is refused below with the malformed
    // headers.
    const bool identity = !lpx || (lpx->eM11 == 1 && lpx->eM12 == 0 && lpx->eM21 == 0 &&
                                   lpx->eM22 == 1 && lpx->eDx == 0 && lpx->eDy == 0);
    RGNDATAHEADER h{};
    if (lpData && !FitsKnownBlock(lpData, nCount)) return nullptr;
    if (lpData && nCount >= sizeof h) std::memcpy(&h, lpData, sizeof h);
    // The header size is tested before it is subtracted, so the difference cannot wrap, and
    // dividing the rest avoids overflow in a product with h.nCount. With nCount 64, (64 - 32) / 16
    // allows at most 2 rectangles.
    if (!identity || !lpData || nCount < sizeof h || h.dwSize != sizeof h || h.iType != RDH_RECTANGLES ||
        (nCount - sizeof h) / sizeof(RECT) < h.nCount) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    std::vector<Box> boxes(h.nCount);
    const char* at = reinterpret_cast<const char*>(lpData) + sizeof h;
    for (Box& b : boxes) {
        RECT rc;
        std::memcpy(&rc, at, sizeof rc);
        at += sizeof rc;
        b = Box{rc.left, rc.top, rc.right, rc.bottom};
    }
    Region r;
    // A list that is not adopted as it stands is rebuilt from the same boxes, so a failed adoption
    // must leave them intact.
    if (!r.AdoptCanonical(boxes)) r = Region::FromBoxes(boxes.data(), boxes.size());
    // The data is parsed without the lock; only adding the object needs it.
    auto lock = Lock();
    return Add(std::move(r));
}

}  // extern "C"
