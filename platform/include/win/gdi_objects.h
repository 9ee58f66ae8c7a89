// Drawing objects: the handles every drawing call takes, colours, the calls
// common to every object, palettes, brushes and pens. Surfaces are 32-bit
// (blue, green, red, unused), rows top-down. Failures set the thread's last
// error (win/errors.h): ERROR_INVALID_HANDLE for a stale, wrong-kind or
// made-up handle (nothing is read through it), ERROR_INVALID_PARAMETER for
// arguments out of range; the other drawing headers (win/gdi.h lists them)
// follow the same rule.
//
// Thread: the program's main thread only (windows, their messages and the
// input state belong to it).
#pragma once

#include "win/types.h"

typedef void* HGDIOBJ;
QX_DECLARE_HANDLE(HDC);
QX_DECLARE_HANDLE(HBITMAP);
QX_DECLARE_HANDLE(HBRUSH);
QX_DECLARE_HANDLE(HPEN);
QX_DECLARE_HANDLE(HFONT);
QX_DECLARE_HANDLE(HPALETTE);
QX_DECLARE_HANDLE(HMETAFILE);

typedef DWORD COLORREF;
#define RGB(r, g, b) \
    ((COLORREF)(((BYTE)(r)) | ((WORD)((BYTE)(g)) << 8) | (((DWORD)(BYTE)(b)) << 16)))
#define PALETTERGB(r, g, b) (0x02000000 | RGB(r, g, b))
#define PALETTEINDEX(i) ((COLORREF)(0x01000000 | (DWORD)(WORD)(i)))
#define GetRValue(c) ((BYTE)(c))
#define GetGValue(c) ((BYTE)(((WORD)(c)) >> 8))
#define GetBValue(c) ((BYTE)((c) >> 16))
#define CLR_INVALID 0xFFFFFFFF
#define GDI_ERROR 0xFFFFFFFFL
#define HGDI_ERROR ((HANDLE)(LONG_PTR)-1)

// Object kinds (GetObjectType) and stock objects (GetStockObject).
#define OBJ_PEN 1
#define OBJ_BRUSH 2
#define OBJ_DC 3
#define OBJ_METADC 4
#define OBJ_PAL 5
#define OBJ_FONT 6
#define OBJ_BITMAP 7
#define OBJ_REGION 8
#define OBJ_METAFILE 9
#define OBJ_MEMDC 10
#define OBJ_EXTPEN 11
#define OBJ_ENHMETADC 12
#define OBJ_ENHMETAFILE 13

#define WHITE_BRUSH 0
#define LTGRAY_BRUSH 1
#define GRAY_BRUSH 2
#define DKGRAY_BRUSH 3
#define BLACK_BRUSH 4
#define NULL_BRUSH 5
#define HOLLOW_BRUSH NULL_BRUSH
#define WHITE_PEN 6
#define BLACK_PEN 7
#define NULL_PEN 8
#define OEM_FIXED_FONT 10
#define ANSI_FIXED_FONT 11
#define ANSI_VAR_FONT 12
#define SYSTEM_FONT 13
#define DEVICE_DEFAULT_FONT 14
#define DEFAULT_PALETTE 15
#define SYSTEM_FIXED_FONT 16
#define DEFAULT_GUI_FONT 17

// ---- Colours, palettes, brushes, pens ----------------------------------------
struct PALETTEENTRY {
    BYTE peRed;
    BYTE peGreen;
    BYTE peBlue;
    BYTE peFlags;
};
typedef PALETTEENTRY* LPPALETTEENTRY;

struct LOGPALETTE {
    WORD palVersion;  // 0x300
    WORD palNumEntries;
    PALETTEENTRY palPalEntry[1];
};
typedef LOGPALETTE* LPLOGPALETTE;

#define PC_RESERVED 0x01
#define PC_EXPLICIT 0x02
#define PC_NOCOLLAPSE 0x04

struct LOGBRUSH {
    UINT lbStyle;
    COLORREF lbColor;
    ULONG_PTR lbHatch;  // hatch style, or the pattern bitmap or packed DIB's handle
};
typedef LOGBRUSH* LPLOGBRUSH;

#define BS_SOLID 0
#define BS_NULL 1
#define BS_HOLLOW BS_NULL
#define BS_HATCHED 2
#define BS_PATTERN 3
#define BS_DIBPATTERN 5
#define BS_DIBPATTERNPT 6
#define HS_HORIZONTAL 0
#define HS_VERTICAL 1
#define HS_FDIAGONAL 2
#define HS_BDIAGONAL 3
#define HS_CROSS 4
#define HS_DIAGCROSS 5

struct LOGPEN {
    UINT lopnStyle;
    POINT lopnWidth;  // x is the width; y unused
    COLORREF lopnColor;
};
typedef LOGPEN* LPLOGPEN;

#define PS_SOLID 0
#define PS_DASH 1
#define PS_DOT 2
#define PS_DASHDOT 3
#define PS_DASHDOTDOT 4
#define PS_NULL 5
#define PS_INSIDEFRAME 6

extern "C" {

// ---- Objects -----------------------------------------------------------------
// OBJ_* of a live object, 0 for anything else.
WINBASEAPI DWORD WINAPI GetObjectType(HGDIOBJ h);
// Copies the object's description: BITMAP (or DIBSECTION when c is at least
// its size, for a DIB section), LOGBRUSH, LOGPEN, or a palette's entry count
// (a WORD). Without a buffer: the size needed. 0 on failure.
WINBASEAPI int WINAPI GetObjectA(HANDLE h, int c, LPVOID pv);
// FALSE for anything that is no live object, and for an object selected into
// a device context or into one of its saved states: it stays alive. Stock
// objects ignore deletion (TRUE).
WINBASEAPI BOOL WINAPI DeleteObject(HGDIOBJ ho);
WINBASEAPI HGDIOBJ WINAPI GetStockObject(int i);
// TRUE for a live object, changing nothing: patterns follow the DC's brush
// origin whenever they are drawn.
WINBASEAPI BOOL WINAPI UnrealizeObject(HGDIOBJ h);

// ---- Colours and palettes ----------------------------------------------------------
// In true colour the colour itself; in the palette modes the nearest system
// colour (least squared distance, lowest index on ties).
WINBASEAPI COLORREF WINAPI GetNearestColor(HDC hdc, COLORREF color);
WINBASEAPI HPALETTE WINAPI CreatePalette(const LOGPALETTE* plpal);
WINBASEAPI HPALETTE WINAPI SelectPalette(HDC hdc, HPALETTE hPal, BOOL bForceBkgd);
// The number of entries that changed in the system palette (0 in true colour).
WINBASEAPI UINT WINAPI RealizePalette(HDC hdc);
WINBASEAPI BOOL WINAPI UpdateColors(HDC hdc);
WINBASEAPI UINT WINAPI GetPaletteEntries(HPALETTE hpal, UINT iStart, UINT cEntries,
                                         LPPALETTEENTRY pPalEntries);
WINBASEAPI UINT WINAPI SetPaletteEntries(HPALETTE hpal, UINT iStart, UINT cEntries,
                                         const PALETTEENTRY* pPalEntries);
WINBASEAPI UINT WINAPI GetNearestPaletteIndex(HPALETTE h, COLORREF color);
// 0 unless the display has a palette.
WINBASEAPI UINT WINAPI GetSystemPaletteEntries(HDC hdc, UINT iStart, UINT cEntries,
                                               LPPALETTEENTRY pPalEntries);

// ---- Brushes and pens --------------------------------------------------------------
WINBASEAPI HBRUSH WINAPI CreateSolidBrush(COLORREF color);
WINBASEAPI HBRUSH WINAPI CreateHatchBrush(int iHatch, COLORREF color);
// The bitmap's top-left 8 x 8 pixels, copied.
WINBASEAPI HBRUSH WINAPI CreatePatternBrush(HBITMAP hbm);
// A packed DIB (header, colour table, bits).
WINBASEAPI HBRUSH WINAPI CreateDIBPatternBrushPt(const void* lpPackedDIB, UINT iUsage);
WINBASEAPI HBRUSH WINAPI CreateBrushIndirect(const LOGBRUSH* plbrush);
WINBASEAPI HPEN WINAPI CreatePen(int iStyle, int cWidth, COLORREF color);
WINBASEAPI HPEN WINAPI CreatePenIndirect(const LOGPEN* plpen);

}  // extern "C"
