// Regions and the clip: regions as y-x banded rectangles, their arithmetic
// and data, a DC's clip, and regions of the shapes' pixels.
//
// Thread: the program's main thread only.
#pragma once

#include "win/gdi_objects.h"

// What the region and clip calls answer of a region, and CombineRgn's modes.
#define ERROR 0
#define NULLREGION 1
#define SIMPLEREGION 2
#define COMPLEXREGION 3
#define RGN_ERROR ERROR
#define RGN_AND 1
#define RGN_OR 2
#define RGN_XOR 3
#define RGN_DIFF 4
#define RGN_COPY 5
#define RDH_RECTANGLES 1

// Polygon fill modes (SetPolyFillMode and the polygon regions).
#define ALTERNATE 1
#define WINDING 2

struct RGNDATAHEADER {
    DWORD dwSize;  // 32
    DWORD iType;   // RDH_RECTANGLES
    DWORD nCount;
    DWORD nRgnSize;
    RECT rcBound;
};

struct RGNDATA {
    RGNDATAHEADER rdh;
    char Buffer[1];  // nCount RECTs
};
typedef RGNDATA* LPRGNDATA;

struct XFORM {
    float eM11, eM12, eM21, eM22, eDx, eDy;
};

extern "C" {

// ---- Regions -----------------------------------------------------------------------
// Rectangles in y-x banded canonical form, 32-bit coordinates. A rectangle
// with no area gives an empty region.
WINBASEAPI HRGN WINAPI CreateRectRgn(int x1, int y1, int x2, int y2);
WINBASEAPI HRGN WINAPI CreateRectRgnIndirect(const RECT* lprect);
WINBASEAPI BOOL WINAPI SetRectRgn(HRGN hrgn, int left, int top, int right, int bottom);
// NULLREGION, SIMPLEREGION or COMPLEXREGION; ERROR for a bad handle or mode.
WINBASEAPI int WINAPI CombineRgn(HRGN hrgnDst, HRGN hrgnSrc1, HRGN hrgnSrc2, int iMode);
WINBASEAPI int WINAPI OffsetRgn(HRGN hrgn, int x, int y);
WINBASEAPI int WINAPI GetRgnBox(HRGN hrgn, LPRECT lprc);
WINBASEAPI BOOL WINAPI PtInRegion(HRGN hrgn, int x, int y);
WINBASEAPI BOOL WINAPI RectInRegion(HRGN hrgn, const RECT* lprect);
WINBASEAPI BOOL WINAPI EqualRgn(HRGN hrgn1, HRGN hrgn2);
// The size needed without a buffer; nCount when the buffer holds it; else 0.
WINBASEAPI DWORD WINAPI GetRegionData(HRGN hrgn, DWORD nCount, LPRGNDATA lpRgnData);
// The union of the data's rectangles; lpx NULL or the identity only.
WINBASEAPI HRGN WINAPI ExtCreateRegion(const XFORM* lpx, DWORD nCount, const RGNDATA* lpData);

// ---- Clipping ----------------------------------------------------------------------
// A DC's clip is its device clip (a window's visible region, or the whole
// surface) intersected with the application clip. Regions are in device
// units, the rectangle calls in logical units.
WINBASEAPI int WINAPI SelectClipRgn(HDC hdc, HRGN hrgn);  // a copy; NULL clears
WINBASEAPI int WINAPI ExtSelectClipRgn(HDC hdc, HRGN hrgn, int mode);
WINBASEAPI int WINAPI IntersectClipRect(HDC hdc, int left, int top, int right, int bottom);
WINBASEAPI int WINAPI ExcludeClipRect(HDC hdc, int left, int top, int right, int bottom);
WINBASEAPI int WINAPI OffsetClipRgn(HDC hdc, int x, int y);
// The clip's bounds in logical units, and its complexity.
WINBASEAPI int WINAPI GetClipBox(HDC hdc, LPRECT lprect);
// 1 and the application clip copied into hrgn; 0 when there is none; -1 on error.
WINBASEAPI int WINAPI GetClipRgn(HDC hdc, HRGN hrgn);

// ---- Shape regions ---------------------------------------------------------------
// Each holds exactly the pixels the matching shape fills with the null pen.
WINBASEAPI HRGN WINAPI CreateEllipticRgn(int x1, int y1, int x2, int y2);
WINBASEAPI HRGN WINAPI CreateEllipticRgnIndirect(const RECT* lprect);
WINBASEAPI HRGN WINAPI CreateRoundRectRgn(int x1, int y1, int x2, int y2, int w, int h);
WINBASEAPI HRGN WINAPI CreatePolygonRgn(const POINT* pptl, int cPoint, int iMode);
WINBASEAPI HRGN WINAPI CreatePolyPolygonRgn(const POINT* pptl, const INT* pc, int cPoly, int iMode);

}  // extern "C"
