// The plain state of a device context: modes, colours, alignment, position.
#include "gdi/dc.h"
#include "win/errors.h"

using namespace plat::gdi;

namespace {

// Sets an int field when value is within [low, high]; returns the old value,
// 0 on failure.
int SetMode(HDC hdc, int DcState::*field, int value, int low, int high) {
    return WithState(hdc, 0, [&](DcState& s) {
        if (value < low || value > high) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return 0;
        }
        const int old = s.*field;
        s.*field = value;
        return old;
    });
}

int GetMode(HDC hdc, int DcState::*field) {
    return WithState(hdc, 0, [&](DcState& s) { return s.*field; });
}

COLORREF SetColour(HDC hdc, COLORREF DcState::*field, COLORREF c) {
    return WithState(hdc, CLR_INVALID, [&](DcState& s) {
        const COLORREF old = s.*field;
        s.*field = c;
        return old;
    });
}

}  // namespace

extern "C" {

int WINAPI SetROP2(HDC hdc, int rop2) {
    return SetMode(hdc, &DcState::rop2, rop2, R2_BLACK, R2_WHITE);
}
int WINAPI GetROP2(HDC hdc) {
    return GetMode(hdc, &DcState::rop2);
}
int WINAPI SetBkMode(HDC hdc, int mode) {
    return SetMode(hdc, &DcState::bkMode, mode, TRANSPARENT, OPAQUE);
}
int WINAPI GetBkMode(HDC hdc) {
    return GetMode(hdc, &DcState::bkMode);
}
int WINAPI SetPolyFillMode(HDC hdc, int mode) {
    return SetMode(hdc, &DcState::fillMode, mode, ALTERNATE, WINDING);
}
int WINAPI GetPolyFillMode(HDC hdc) {
    return GetMode(hdc, &DcState::fillMode);
}
int WINAPI SetStretchBltMode(HDC hdc, int mode) {
    return SetMode(hdc, &DcState::stretchMode, mode, BLACKONWHITE, HALFTONE);
}
int WINAPI GetStretchBltMode(HDC hdc) {
    return GetMode(hdc, &DcState::stretchMode);
}
int WINAPI SetTextCharacterExtra(HDC hdc, int extra) {
    return WithState(hdc, static_cast<int>(0x80000000), [&](DcState& s) {
        const int old = s.charExtra;
        s.charExtra = extra;
        return old;
    });
}
int WINAPI GetTextCharacterExtra(HDC hdc) {
    return WithState(hdc, static_cast<int>(0x80000000), [](DcState& s) { return s.charExtra; });
}

COLORREF WINAPI SetBkColor(HDC hdc, COLORREF color) {
    return SetColour(hdc, &DcState::bkColor, color);
}
COLORREF WINAPI GetBkColor(HDC hdc) {
    return WithState(hdc, CLR_INVALID, [](DcState& s) { return s.bkColor; });
}
COLORREF WINAPI SetTextColor(HDC hdc, COLORREF color) {
    return SetColour(hdc, &DcState::textColor, color);
}
COLORREF WINAPI GetTextColor(HDC hdc) {
    return WithState(hdc, CLR_INVALID, [](DcState& s) { return s.textColor; });
}

UINT WINAPI SetTextAlign(HDC hdc, UINT align) {
    return WithState(hdc, static_cast<UINT>(GDI_ERROR), [&](DcState& s) {
        const UINT old = s.textAlign;
        s.textAlign = align;
        return old;
    });
}
UINT WINAPI GetTextAlign(HDC hdc) {
    return WithState(hdc, static_cast<UINT>(GDI_ERROR), [](DcState& s) { return s.textAlign; });
}

BOOL WINAPI SetTextJustification(HDC hdc, int extra, int count) {
    return WithState(hdc, FALSE, [&](DcState& s) {
        s.justifyExtra = extra;
        s.justifyCount = count;
        return TRUE;
    });
}

DWORD WINAPI SetMapperFlags(HDC hdc, DWORD flags) {
    return WithState(hdc, static_cast<DWORD>(GDI_ERROR), [&](DcState& s) {
        const DWORD old = s.mapperFlags;
        s.mapperFlags = flags;
        return old;
    });
}

BOOL WINAPI SetBrushOrgEx(HDC hdc, int x, int y, LPPOINT lppt) {
    return WithState(hdc, FALSE, [&](DcState& s) {
        if (lppt) *lppt = s.brushOrg;
        s.brushOrg = POINT{x, y};
        return TRUE;
    });
}
BOOL WINAPI GetBrushOrgEx(HDC hdc, LPPOINT lppt) {
    return WithState(hdc, FALSE, [&](DcState& s) {
        if (lppt) *lppt = s.brushOrg;
        return TRUE;
    });
}

// Brushes are realised at draw time against the DC's brush origin, so
// there is nothing to reset; any live object is accepted.
BOOL WINAPI UnrealizeObject(HGDIOBJ h) {
    auto lock = Lock();
    if (FindObject(h)) return TRUE;
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
}

BOOL WINAPI MoveToEx(HDC hdc, int x, int y, LPPOINT lppt) {
    return WithState(hdc, FALSE, [&](DcState& s) {
        if (lppt) *lppt = s.position;
        s.position = POINT{x, y};
        return TRUE;
    });
}
BOOL WINAPI GetCurrentPositionEx(HDC hdc, LPPOINT lppt) {
    return WithState(hdc, FALSE, [&](DcState& s) {
        if (lppt) *lppt = s.position;
        return TRUE;
    });
}

}  // extern "C"
