// The plain state of a device context: modes, colours, alignment, position.
#include "gdi/dc.h"
#include "gdi/metafile.h"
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
    return Read(hdc, field, 0);
}

// What the extra-space calls answer for no DC.
constexpr int kNoExtra = static_cast<int>(0x80000000);

}  // namespace

extern "C" {

int WINAPI SetROP2(HDC hdc, int rop2) {
    if (meta::IsRecorder(hdc)) return meta::Record(hdc, META_SETROP2, {rop2});
    return SetMode(hdc, &DcState::rop2, rop2, R2_BLACK, R2_WHITE);
}
int WINAPI GetROP2(HDC hdc) {
    return GetMode(hdc, &DcState::rop2);
}
int WINAPI SetBkMode(HDC hdc, int mode) {
    if (meta::IsRecorder(hdc)) return meta::Record(hdc, META_SETBKMODE, {mode});
    return SetMode(hdc, &DcState::bkMode, mode, TRANSPARENT, OPAQUE);
}
int WINAPI GetBkMode(HDC hdc) {
    return GetMode(hdc, &DcState::bkMode);
}
int WINAPI SetPolyFillMode(HDC hdc, int mode) {
    if (meta::IsRecorder(hdc)) return meta::Record(hdc, META_SETPOLYFILLMODE, {mode});
    return SetMode(hdc, &DcState::fillMode, mode, ALTERNATE, WINDING);
}
int WINAPI GetPolyFillMode(HDC hdc) {
    return GetMode(hdc, &DcState::fillMode);
}
int WINAPI SetStretchBltMode(HDC hdc, int mode) {
    if (meta::IsRecorder(hdc)) return meta::Record(hdc, META_SETSTRETCHBLTMODE, {mode});
    return SetMode(hdc, &DcState::stretchMode, mode, BLACKONWHITE, HALFTONE);
}
int WINAPI GetStretchBltMode(HDC hdc) {
    return GetMode(hdc, &DcState::stretchMode);
}
int WINAPI SetTextCharacterExtra(HDC hdc, int extra) {
    if (meta::IsRecorder(hdc)) return meta::Record(hdc, META_SETTEXTCHAREXTRA, {extra});
    return Exchange(hdc, &DcState::charExtra, extra, kNoExtra);
}
int WINAPI GetTextCharacterExtra(HDC hdc) {
    return Read(hdc, &DcState::charExtra, kNoExtra);
}

COLORREF WINAPI SetBkColor(HDC hdc, COLORREF color) {
    if (meta::IsRecorder(hdc))
        return static_cast<COLORREF>(meta::RecordLong(hdc, META_SETBKCOLOR, color, {}));
    return Exchange<COLORREF>(hdc, &DcState::bkColor, color, CLR_INVALID);
}
COLORREF WINAPI GetBkColor(HDC hdc) {
    return Read<COLORREF>(hdc, &DcState::bkColor, CLR_INVALID);
}
COLORREF WINAPI SetTextColor(HDC hdc, COLORREF color) {
    if (meta::IsRecorder(hdc))
        return static_cast<COLORREF>(meta::RecordLong(hdc, META_SETTEXTCOLOR, color, {}));
    return Exchange<COLORREF>(hdc, &DcState::textColor, color, CLR_INVALID);
}
COLORREF WINAPI GetTextColor(HDC hdc) {
    return Read<COLORREF>(hdc, &DcState::textColor, CLR_INVALID);
}

UINT WINAPI SetTextAlign(HDC hdc, UINT align) {
    if (meta::IsRecorder(hdc))
        return static_cast<UINT>(meta::Record(hdc, META_SETTEXTALIGN, {static_cast<int>(align)}));
    return Exchange<UINT>(hdc, &DcState::textAlign, align, GDI_ERROR);
}
UINT WINAPI GetTextAlign(HDC hdc) {
    return Read<UINT>(hdc, &DcState::textAlign, GDI_ERROR);
}

BOOL WINAPI SetTextJustification(HDC hdc, int extra, int count) {
    if (meta::IsRecorder(hdc)) return meta::Record(hdc, META_SETTEXTJUSTIFICATION, {count, extra});
    return WithState(hdc, FALSE, [&](DcState& s) {
        s.justifyExtra = extra;
        s.justifyCount = count;
        return TRUE;
    });
}

DWORD WINAPI SetMapperFlags(HDC hdc, DWORD flags) {
    if (meta::IsRecorder(hdc))
        return static_cast<DWORD>(meta::RecordLong(hdc, META_SETMAPPERFLAGS, flags, {}));
    return Exchange<DWORD>(hdc, &DcState::mapperFlags, flags, GDI_ERROR);
}

BOOL WINAPI SetBrushOrgEx(HDC hdc, int x, int y, LPPOINT lppt) {
    return UpdatePoint(hdc, &DcState::brushOrg, lppt, [&](POINT) { return POINT{x, y}; });
}
BOOL WINAPI GetBrushOrgEx(HDC hdc, LPPOINT lppt) {
    return UpdatePoint(hdc, &DcState::brushOrg, lppt, [](POINT p) { return p; });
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
    if (meta::IsRecorder(hdc)) return meta::Record(hdc, META_MOVETO, {y, x});
    return UpdatePoint(hdc, &DcState::position, lppt, [&](POINT) { return POINT{x, y}; });
}
BOOL WINAPI GetCurrentPositionEx(HDC hdc, LPPOINT lppt) {
    return UpdatePoint(hdc, &DcState::position, lppt, [](POINT p) { return p; });
}

}  // extern "C"
