// Drawing objects and device contexts: the data model under every drawing
// call. Surfaces are 32-bit (blue, green, red, unused), rows top-down;
// bitmaps, DIBs, device contexts with their state and mapping, colours and
// palettes, brushes and pens, regions and the clip. Failures set the thread's
// last error (win/errors.h): ERROR_INVALID_HANDLE for a stale, wrong-kind or
// made-up handle (nothing is read through it), ERROR_INVALID_PARAMETER for
// arguments out of range.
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

// ---- Objects -----------------------------------------------------------------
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

// ---- Bitmaps and DIBs --------------------------------------------------------
struct BITMAP {
    LONG bmType;  // 0
    LONG bmWidth;
    LONG bmHeight;
    LONG bmWidthBytes;  // DDB: rows padded to 16 bits; DIB section: to 32 bits
    WORD bmPlanes;
    WORD bmBitsPixel;
    LPVOID bmBits;  // a DIB section's bits, else NULL
};
typedef BITMAP* LPBITMAP;

struct RGBQUAD {
    BYTE rgbBlue;
    BYTE rgbGreen;
    BYTE rgbRed;
    BYTE rgbReserved;
};

struct RGBTRIPLE {
    BYTE rgbtBlue;
    BYTE rgbtGreen;
    BYTE rgbtRed;
};

struct BITMAPINFOHEADER {
    DWORD biSize;
    LONG biWidth;
    LONG biHeight;  // negative: rows top-down
    WORD biPlanes;
    WORD biBitCount;
    DWORD biCompression;
    DWORD biSizeImage;
    LONG biXPelsPerMeter;
    LONG biYPelsPerMeter;
    DWORD biClrUsed;
    DWORD biClrImportant;
};
typedef BITMAPINFOHEADER* LPBITMAPINFOHEADER;

struct BITMAPCOREHEADER {
    DWORD bcSize;  // 12
    WORD bcWidth;
    WORD bcHeight;
    WORD bcPlanes;
    WORD bcBitCount;
};

struct BITMAPINFO {
    BITMAPINFOHEADER bmiHeader;
    RGBQUAD bmiColors[1];
};
typedef BITMAPINFO* LPBITMAPINFO;

struct BITMAPCOREINFO {
    BITMAPCOREHEADER bmciHeader;
    RGBTRIPLE bmciColors[1];
};

struct DIBSECTION {
    BITMAP dsBm;
    BITMAPINFOHEADER dsBmih;
    DWORD dsBitfields[3];
    HANDLE dshSection;
    DWORD dsOffset;
};

#define BI_RGB 0L
#define BI_RLE8 1L
#define BI_RLE4 2L
#define BI_BITFIELDS 3L
#define BI_JPEG 4L
#define BI_PNG 5L

#define DIB_RGB_COLORS 0
#define DIB_PAL_COLORS 1
#define CBM_INIT 0x04L

// ---- Device contexts -----------------------------------------------------------
// GetDeviceCaps indexes.
#define DRIVERVERSION 0
#define TECHNOLOGY 2
#define HORZSIZE 4
#define VERTSIZE 6
#define HORZRES 8
#define VERTRES 10
#define BITSPIXEL 12
#define PLANES 14
#define NUMBRUSHES 16
#define NUMPENS 18
#define NUMFONTS 22
#define NUMCOLORS 24
#define ASPECTX 40
#define ASPECTY 42
#define ASPECTXY 44
#define LOGPIXELSX 88
#define LOGPIXELSY 90
#define SIZEPALETTE 104
#define NUMRESERVED 106
#define COLORRES 108
#define RASTERCAPS 38
#define DT_RASDISPLAY 1
#define DT_RASPRINTER 2
#define PHYSICALWIDTH 110
#define PHYSICALHEIGHT 111
#define PHYSICALOFFSETX 112
#define PHYSICALOFFSETY 113
#define RC_BITBLT 0x0001
#define RC_BITMAP64 0x0008
#define RC_DI_BITMAP 0x0080
#define RC_PALETTE 0x0100
#define RC_DIBTODEV 0x0200
#define RC_STRETCHBLT 0x0800
#define RC_STRETCHDIB 0x2000

// Modes and state values.
#define R2_BLACK 1
#define R2_NOTMERGEPEN 2
#define R2_MASKNOTPEN 3
#define R2_NOTCOPYPEN 4
#define R2_MASKPENNOT 5
#define R2_NOT 6
#define R2_XORPEN 7
#define R2_NOTMASKPEN 8
#define R2_MASKPEN 9
#define R2_NOTXORPEN 10
#define R2_NOP 11
#define R2_MERGENOTPEN 12
#define R2_COPYPEN 13
#define R2_MERGEPENNOT 14
#define R2_MERGEPEN 15
#define R2_WHITE 16
#define TRANSPARENT 1
#define OPAQUE 2
#define ALTERNATE 1
#define WINDING 2
#define BLACKONWHITE 1
#define WHITEONBLACK 2
#define COLORONCOLOR 3
#define HALFTONE 4
#define TA_NOUPDATECP 0
#define TA_UPDATECP 1
#define TA_LEFT 0
#define TA_RIGHT 2
#define TA_CENTER 6
#define TA_TOP 0
#define TA_BOTTOM 8
#define TA_BASELINE 24

#define MM_TEXT 1
#define MM_LOMETRIC 2
#define MM_HIMETRIC 3
#define MM_LOENGLISH 4
#define MM_HIENGLISH 5
#define MM_TWIPS 6
#define MM_ISOTROPIC 7
#define MM_ANISOTROPIC 8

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

// A picture on the clipboard (CF_METAFILEPICT): the mapping mode to play it
// in, its extents (MM_ANISOTROPIC and MM_ISOTROPIC: a suggested size in
// 0.01 mm, or 0 or negative for none) and the metafile.
struct METAFILEPICT {
    LONG mm;
    LONG xExt;
    LONG yExt;
    HMETAFILE hMF;
};
typedef METAFILEPICT* LPMETAFILEPICT;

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

// ---- Regions -------------------------------------------------------------------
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

// Character sets (the lfCharSet of a font).
#define ANSI_CHARSET 0
#define DEFAULT_CHARSET 1
#define SYMBOL_CHARSET 2
#define SHIFTJIS_CHARSET 128
#define HANGUL_CHARSET 129
#define GB2312_CHARSET 134
#define CHINESEBIG5_CHARSET 136
#define OEM_CHARSET 255

// Code page bits of FONTSIGNATURE::fsCsb[0].
#define FS_LATIN1 0x00000001L
#define FS_JISJAPAN 0x00020000L
#define FS_CHINESESIMP 0x00040000L
#define FS_WANSUNG 0x00080000L
#define FS_CHINESETRAD 0x00100000L

// TranslateCharsetInfo: what lpSrc holds.
#define TCI_SRCCHARSET 1
#define TCI_SRCCODEPAGE 2

struct FONTSIGNATURE {
    DWORD fsUsb[4];  // Unicode ranges: left 0
    DWORD fsCsb[2];  // code pages
};

struct CHARSETINFO {
    UINT ciCharset;
    UINT ciACP;
    FONTSIGNATURE fs;
};
typedef CHARSETINFO* LPCHARSETINFO;

// Raster operations (ROP3): the middle byte is the truth table, bit
// (P << 2 | S << 1 | D) the result for pattern, source and destination bits.
#define SRCCOPY 0x00CC0020
#define SRCPAINT 0x00EE0086
#define SRCAND 0x008800C6
#define SRCINVERT 0x00660046
#define SRCERASE 0x00440328
#define NOTSRCCOPY 0x00330008
#define NOTSRCERASE 0x001100A6
#define MERGECOPY 0x00C000CA
#define MERGEPAINT 0x00BB0226
#define PATCOPY 0x00F00021
#define PATPAINT 0x00FB0A09
#define PATINVERT 0x005A0049
#define DSTINVERT 0x00550009
#define BLACKNESS 0x00000042
#define WHITENESS 0x00FF0062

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

// ---- Bitmaps -------------------------------------------------------------------
// Device-dependent bitmaps are monochrome (1 bit) or screen-compatible (32
// bits); other depths give a 32-bit bitmap holding the given bits' colours.
// lpBits: rows padded to 16 bits, top-down.
WINBASEAPI HBITMAP WINAPI CreateBitmap(int nWidth, int nHeight, UINT nPlanes, UINT nBitCount,
                                       const void* lpBits);
WINBASEAPI HBITMAP WINAPI CreateBitmapIndirect(const BITMAP* pbm);
// Monochrome while the DC holds its default 1 x 1 monochrome bitmap.
WINBASEAPI HBITMAP WINAPI CreateCompatibleBitmap(HDC hdc, int cx, int cy);
WINBASEAPI LONG WINAPI GetBitmapBits(HBITMAP hbit, LONG cb, LPVOID lpvBits);
WINBASEAPI LONG WINAPI SetBitmapBits(HBITMAP hbm, DWORD cb, const void* pvBits);

// ---- DIBs ------------------------------------------------------------------------
// Every DIB call checks the header (size 40, 108 or 124, or 12 on input),
// width and height (non-zero, at most 32767 each way), bit count (1, 4, 8,
// 16, 24, 32), compression (BI_RGB, or BI_BITFIELDS at 16 and 32 bits) and
// colour count (at most 2^bits), and, where the header or the bits lie in a
// global memory block or a resource, that they fit in it; anything else fails
// with ERROR_INVALID_PARAMETER.
WINBASEAPI HBITMAP WINAPI CreateDIBitmap(HDC hdc, const BITMAPINFOHEADER* pbmih, DWORD flInit,
                                         const void* pjBits, const BITMAPINFO* pbmi, UINT iUsage);
// Scan lines counted from the bottom of the bitmap. With lpvBits NULL and a
// zero biBitCount, fills in the header only; with lpvBits NULL and a bit
// count, fills biSizeImage and the colour table. Returns the lines copied.
WINBASEAPI int WINAPI GetDIBits(HDC hdc, HBITMAP hbm, UINT start, UINT cLines, LPVOID lpvBits,
                                LPBITMAPINFO lpbmi, UINT usage);
WINBASEAPI int WINAPI SetDIBits(HDC hdc, HBITMAP hbm, UINT start, UINT cLines, const void* lpBits,
                                const BITMAPINFO* lpbmi, UINT ColorUse);
// The section's bits in its own layout, read and written by the program
// directly; they are current after every call that draws on it.
WINBASEAPI HBITMAP WINAPI CreateDIBSection(HDC hdc, const BITMAPINFO* pbmi, UINT usage,
                                           void** ppvBits, HANDLE hSection, DWORD offset);
// Copies (SRCCOPY, nearest pixel) a DIB's rectangle onto the DC's rectangle,
// through the clip. Returns the lines copied, 0 on failure.
WINBASEAPI int WINAPI StretchDIBits(HDC hdc, int xDest, int yDest, int DestWidth, int DestHeight,
                                    int xSrc, int ySrc, int SrcWidth, int SrcHeight,
                                    const void* lpBits, const BITMAPINFO* lpbmi, UINT iUsage,
                                    DWORD rop);

// ---- Device contexts -------------------------------------------------------------
WINBASEAPI HDC WINAPI CreateCompatibleDC(HDC hdc);  // holds a 1 x 1 monochrome bitmap
WINBASEAPI HDC WINAPI CreateDCA(LPCSTR pwszDriver, LPCSTR pwszDevice, LPCSTR pszPort,
                                const void* pdm);  // "DISPLAY": the screen
// The screen's DC for hWnd NULL, else the window's client area (win/paint.h).
WINBASEAPI HDC WINAPI GetDC(HWND hWnd);
WINBASEAPI int WINAPI ReleaseDC(HWND hWnd, HDC hDC);
WINBASEAPI BOOL WINAPI DeleteDC(HDC hdc);
// The previous object of that kind; a region selects as a copy into the
// clip and returns its complexity. A bitmap is in one DC at a time.
WINBASEAPI HGDIOBJ WINAPI SelectObject(HDC hdc, HGDIOBJ h);
WINBASEAPI HGDIOBJ WINAPI GetCurrentObject(HDC hdc, UINT type);
// Saves objects, clip, mapping, colours, modes and position; returns the new
// level (1 for the first save).
WINBASEAPI int WINAPI SaveDC(HDC hdc);
// nSavedDC > 0: that level; < 0: counted back from the last save.
WINBASEAPI BOOL WINAPI RestoreDC(HDC hdc, int nSavedDC);
WINBASEAPI int WINAPI GetDeviceCaps(HDC hdc, int index);

// ---- State -----------------------------------------------------------------------
WINBASEAPI int WINAPI SetROP2(HDC hdc, int rop2);
WINBASEAPI int WINAPI GetROP2(HDC hdc);
WINBASEAPI int WINAPI SetBkMode(HDC hdc, int mode);
WINBASEAPI int WINAPI GetBkMode(HDC hdc);
WINBASEAPI COLORREF WINAPI SetBkColor(HDC hdc, COLORREF color);
WINBASEAPI COLORREF WINAPI GetBkColor(HDC hdc);
WINBASEAPI COLORREF WINAPI SetTextColor(HDC hdc, COLORREF color);
WINBASEAPI COLORREF WINAPI GetTextColor(HDC hdc);
WINBASEAPI BOOL WINAPI SetBrushOrgEx(HDC hdc, int x, int y, LPPOINT lppt);
WINBASEAPI BOOL WINAPI GetBrushOrgEx(HDC hdc, LPPOINT lppt);
WINBASEAPI BOOL WINAPI UnrealizeObject(HGDIOBJ h);
WINBASEAPI int WINAPI SetPolyFillMode(HDC hdc, int mode);
WINBASEAPI int WINAPI GetPolyFillMode(HDC hdc);
WINBASEAPI int WINAPI SetStretchBltMode(HDC hdc, int mode);
WINBASEAPI int WINAPI GetStretchBltMode(HDC hdc);
WINBASEAPI UINT WINAPI SetTextAlign(HDC hdc, UINT align);
WINBASEAPI UINT WINAPI GetTextAlign(HDC hdc);
WINBASEAPI int WINAPI SetTextCharacterExtra(HDC hdc, int extra);
WINBASEAPI int WINAPI GetTextCharacterExtra(HDC hdc);
WINBASEAPI BOOL WINAPI SetTextJustification(HDC hdc, int extra, int count);
WINBASEAPI DWORD WINAPI SetMapperFlags(HDC hdc, DWORD flags);
WINBASEAPI BOOL WINAPI MoveToEx(HDC hdc, int x, int y, LPPOINT lppt);
WINBASEAPI BOOL WINAPI GetCurrentPositionEx(HDC hdc, LPPOINT lppt);

// ---- Mapping ---------------------------------------------------------------------
// Fixed modes map logical inches to LOGPIXELS device pixels, y upwards. In
// MM_ISOTROPIC the viewport extent is adjusted so that a logical unit is as
// long both ways. LPtoDP and DPtoLP round to nearest (halves away from 0)
// and fail, changing nothing, when a result does not fit in 32 bits.
WINBASEAPI int WINAPI SetMapMode(HDC hdc, int mode);
WINBASEAPI int WINAPI GetMapMode(HDC hdc);
WINBASEAPI BOOL WINAPI SetWindowOrgEx(HDC hdc, int x, int y, LPPOINT lppt);
WINBASEAPI BOOL WINAPI GetWindowOrgEx(HDC hdc, LPPOINT lppoint);
WINBASEAPI BOOL WINAPI OffsetWindowOrgEx(HDC hdc, int x, int y, LPPOINT lppt);
WINBASEAPI BOOL WINAPI SetViewportOrgEx(HDC hdc, int x, int y, LPPOINT lppt);
WINBASEAPI BOOL WINAPI GetViewportOrgEx(HDC hdc, LPPOINT lppoint);
WINBASEAPI BOOL WINAPI OffsetViewportOrgEx(HDC hdc, int x, int y, LPPOINT lppt);
WINBASEAPI BOOL WINAPI SetWindowExtEx(HDC hdc, int x, int y, LPSIZE lpsz);
WINBASEAPI BOOL WINAPI GetWindowExtEx(HDC hdc, LPSIZE lpsize);
WINBASEAPI BOOL WINAPI ScaleWindowExtEx(HDC hdc, int xn, int xd, int yn, int yd, LPSIZE lpsz);
WINBASEAPI BOOL WINAPI SetViewportExtEx(HDC hdc, int x, int y, LPSIZE lpsz);
WINBASEAPI BOOL WINAPI GetViewportExtEx(HDC hdc, LPSIZE lpsize);
WINBASEAPI BOOL WINAPI ScaleViewportExtEx(HDC hdc, int xn, int xd, int yn, int yd, LPSIZE lpsz);
WINBASEAPI BOOL WINAPI LPtoDP(HDC hdc, LPPOINT lppt, int c);
WINBASEAPI BOOL WINAPI DPtoLP(HDC hdc, LPPOINT lppt, int c);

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

// ---- Pixels ------------------------------------------------------------------------
// The colour set (the nearest the surface holds); -1 outside the clip.
WINBASEAPI COLORREF WINAPI SetPixel(HDC hdc, int x, int y, COLORREF color);
// CLR_INVALID outside the clip.
WINBASEAPI COLORREF WINAPI GetPixel(HDC hdc, int x, int y);

// ---- Raster operations -------------------------------------------------------------
// Every ROP3 code. A monochrome source's 0 bits take the destination DC's
// text colour and its 1 bits the background colour; on a monochrome
// destination, source pixels of the source DC's background colour become 1.
// Patterns are aligned to the brush origin. Extents of different sizes
// stretch by the stretch mode (BLACKONWHITE ANDs the pixels a shrink
// merges, WHITEONBLACK ORs them, COLORONCOLOR and HALFTONE take the
// nearest); extents of opposite signs mirror. A rop that reads a brush
// draws nothing with the null brush.
WINBASEAPI BOOL WINAPI BitBlt(HDC hdc, int x, int y, int cx, int cy, HDC hdcSrc, int x1, int y1,
                              DWORD rop);
WINBASEAPI BOOL WINAPI StretchBlt(HDC hdcDest, int xDest, int yDest, int wDest, int hDest,
                                  HDC hdcSrc, int xSrc, int ySrc, int wSrc, int hSrc, DWORD rop);
// FALSE for a rop that reads a source.
WINBASEAPI BOOL WINAPI PatBlt(HDC hdc, int x, int y, int w, int h, DWORD rop);
// Copies scan lines [StartScan, StartScan + cLines) of a DIB (the bits hold
// just those lines), unscaled; returns the lines given, 0 on failure.
WINBASEAPI int WINAPI SetDIBitsToDevice(HDC hdc, int xDest, int yDest, DWORD w, DWORD h, int xSrc,
                                        int ySrc, UINT StartScan, UINT cLines, const void* lpvBits,
                                        const BITMAPINFO* lpbmi, UINT ColorUse);

// ---- Fills -----------------------------------------------------------------------
// Rectangles exclude their right and bottom edges. FillRect and FrameRect
// paint with the brush given, ignoring the ROP2; PaintRgn uses the selected
// brush under the ROP2. Regions are in logical units.
WINBASEAPI int WINAPI FillRect(HDC hDC, const RECT* lprc, HBRUSH hbr);
WINBASEAPI int WINAPI FrameRect(HDC hDC, const RECT* lprc, HBRUSH hbr);
WINBASEAPI BOOL WINAPI InvertRect(HDC hDC, const RECT* lprc);
WINBASEAPI BOOL WINAPI FillRgn(HDC hdc, HRGN hrgn, HBRUSH hbr);
// The region's pixels less those still inside it when moved w across and h
// down, either way.
WINBASEAPI BOOL WINAPI FrameRgn(HDC hdc, HRGN hrgn, HBRUSH hbr, int w, int h);
WINBASEAPI BOOL WINAPI InvertRgn(HDC hdc, HRGN hrgn);
WINBASEAPI BOOL WINAPI PaintRgn(HDC hdc, HRGN hrgn);

// ---- Lines and shapes -------------------------------------------------------------
// Lines leave out their last pixel. One-pixel pens follow Bresenham with
// their dash style (gaps in the background colour when the background mode
// is OPAQUE); wider pens are solid with round ends and joins; a width of 0
// is one device pixel whatever the mapping. Pen and brush output goes
// through the ROP2. Point lists take at least 2 points (regions: 3) and at
// most 2^24 in all; coordinates beyond +-2^27 are refused
// (ERROR_INVALID_PARAMETER).
WINBASEAPI BOOL WINAPI LineTo(HDC hdc, int x, int y);
WINBASEAPI BOOL WINAPI Polyline(HDC hdc, const POINT* apt, int cpt);
WINBASEAPI BOOL WINAPI PolylineTo(HDC hdc, const POINT* apt, DWORD cpt);
WINBASEAPI BOOL WINAPI PolyPolyline(HDC hdc, const POINT* apt, const DWORD* asz, DWORD csz);
// A bounding box's right and bottom are excluded: the pen's outline runs on
// the box's edge pixels (PS_INSIDEFRAME keeps a wide one inside the box) and
// the brush fills within; with the null pen the fill covers the box one
// pixel narrower and lower (Rectangle(0, 0, 10, 10) fills 9 x 9).
WINBASEAPI BOOL WINAPI Rectangle(HDC hdc, int left, int top, int right, int bottom);
WINBASEAPI BOOL WINAPI Ellipse(HDC hdc, int left, int top, int right, int bottom);
WINBASEAPI BOOL WINAPI RoundRect(HDC hdc, int left, int top, int right, int bottom, int width,
                                 int height);
// Arcs run counter-clockwise from the start radial to the end radial; equal
// radials give the whole ellipse.
WINBASEAPI BOOL WINAPI Arc(HDC hdc, int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4);
WINBASEAPI BOOL WINAPI Chord(HDC hdc, int x1, int y1, int x2, int y2, int x3, int y3, int x4,
                             int y4);
WINBASEAPI BOOL WINAPI Pie(HDC hdc, int left, int top, int right, int bottom, int xr1, int yr1,
                           int xr2, int yr2);
// Filled by the DC's fill mode: a pixel is inside when its centre is
// (centres on a left edge inside, on a right edge outside).
WINBASEAPI BOOL WINAPI Polygon(HDC hdc, const POINT* apt, int cpt);
WINBASEAPI BOOL WINAPI PolyPolygon(HDC hdc, const POINT* apt, const INT* asz, int csz);

// ---- Shape regions ---------------------------------------------------------------
// Each holds exactly the pixels the matching shape fills with the null pen.
WINBASEAPI HRGN WINAPI CreateEllipticRgn(int x1, int y1, int x2, int y2);
WINBASEAPI HRGN WINAPI CreateEllipticRgnIndirect(const RECT* lprect);
WINBASEAPI HRGN WINAPI CreateRoundRectRgn(int x1, int y1, int x2, int y2, int w, int h);
WINBASEAPI HRGN WINAPI CreatePolygonRgn(const POINT* pptl, int cPoint, int iMode);
WINBASEAPI HRGN WINAPI CreatePolyPolygonRgn(const POINT* pptl, const INT* pc, int cPoly, int iMode);

// ---- Printers ---------------------------------------------------------------------
// Escapes.
#define QUERYESCSUPPORT 8
#define GETPHYSPAGESIZE 12
#define GETPRINTINGOFFSET 13
#define GETSCALINGFACTOR 14
#define SETCOPYCOUNT 17
#define PASSTHROUGH 19
#define GETTECHNOLOGY 20
#define POSTSCRIPT_PASSTHROUGH 4115
#define SP_ERROR (-1)
#define SP_APPABORT (-2)
#define SP_USERABORT (-3)
#define SP_OUTOFDISK (-4)
#define SP_OUTOFMEMORY (-5)

#define DM_ORIENTATION 0x00000001L
#define DM_COPIES 0x00000100L
#define DMORIENT_PORTRAIT 1
#define DMORIENT_LANDSCAPE 2

struct DEVMODEA {
    BYTE dmDeviceName[32];
    WORD dmSpecVersion;
    WORD dmDriverVersion;
    WORD dmSize;
    WORD dmDriverExtra;
    DWORD dmFields;
    short dmOrientation;
    short dmPaperSize;
    short dmPaperLength;
    short dmPaperWidth;
    short dmScale;
    short dmCopies;
    short dmDefaultSource;
    short dmPrintQuality;
    short dmColor;
    short dmDuplex;
    short dmYResolution;
    short dmTTOption;
    short dmCollate;
    BYTE dmFormName[32];
    WORD dmLogPixels;
    DWORD dmBitsPerPel;
    DWORD dmPelsWidth;
    DWORD dmPelsHeight;
    DWORD dmDisplayFlags;
    DWORD dmDisplayFrequency;
};

struct DOCINFOA {
    int cbSize;
    LPCSTR lpszDocName;
    LPCSTR lpszOutput;
    LPCSTR lpszDatatype;
    DWORD fwType;
};

typedef BOOL(CALLBACK* ABORTPROC)(HDC, int);

// ---- Printers ----------------------------------------------------------------------
// A printer's DC: the device is a printer's name as WIN.INI lists it (the
// driver may be given or not; "DISPLAY" gives the screen). Of the DEVMODEA
// only dmOrientation and dmCopies are read, as dmFields says. An information
// context (CreateICA) measures and enumerates; drawing on it returns FALSE
// and changes nothing. GetDeviceCaps gives HORZRES/VERTRES as the printable
// area, PHYSICALWIDTH/HEIGHT, PHYSICALOFFSETX/Y, LOGPIXELSX/Y, TECHNOLOGY
// DT_RASPRINTER.
WINBASEAPI HDC WINAPI CreateICA(LPCSTR pszDriver, LPCSTR pszDevice, LPCSTR pszPort,
                                const void* pdm);
// QUERYESCSUPPORT answers 1 for the escapes the printer has, 0 otherwise;
// other escapes the printer lacks return 0. PASSTHROUGH and
// POSTSCRIPT_PASSTHROUGH take a 16-bit count then the bytes, appended to the
// job's PostScript stream (inside a document); a count past the bytes given
// is refused with SP_ERROR.
WINBASEAPI int WINAPI Escape(HDC hdc, int iEscape, int cjIn, LPCSTR pvIn, LPVOID pvOut);
WINBASEAPI int WINAPI ExtEscape(HDC hdc, int iEscape, int cjInput, LPCSTR lpInData, int cjOutput,
                                LPSTR lpOutData);
// A job's pages are 32-bit surfaces at the device's resolution, white when
// they start. StartPage and EndPage return the printer's injected result
// when it has one; EndPage calls the abort procedure with it (0 when none)
// and aborts the job when the procedure returns FALSE.
WINBASEAPI int WINAPI StartDocA(HDC hdc, const DOCINFOA* lpdi);
WINBASEAPI int WINAPI StartPage(HDC hdc);
WINBASEAPI int WINAPI EndPage(HDC hdc);
WINBASEAPI int WINAPI EndDoc(HDC hdc);
WINBASEAPI int WINAPI AbortDoc(HDC hdc);
WINBASEAPI int WINAPI SetAbortProc(HDC hdc, ABORTPROC proc);

// The character set, code page and code page bit that belong together, found
// from one of them carried in the pointer's low bits: TCI_SRCCODEPAGE a code
// page, TCI_SRCCHARSET a character set. Known: 1252 ANSI, 932 Shift-JIS, 936
// GB2312, 949 Hangul, 950 Big5. FALSE with ERROR_INVALID_PARAMETER for
// anything else, or no lpCs.
WINBASEAPI BOOL WINAPI TranslateCharsetInfo(DWORD* lpSrc, LPCHARSETINFO lpCs, DWORD dwFlags);

// ---- Metafiles ----------------------------------------------------------------------
// Windows metafiles in their documented byte format: a header of 9 words
// (type 1 memory or 2 disk, header size 9, version 0x0300, size in words,
// object table size, largest record in words, 0), then records of
// (size in words: DWORD, function: WORD, parameters: WORDs), ending with
// META_EOF. A metafile DC (CreateMetaFileA) draws nothing: each drawing,
// state and object call on it appends its record, the objects it uses are
// written into the table's lowest free slot on first use and freed by
// DeleteObject. GetDeviceCaps answers TECHNOLOGY DT_METAFILE; calls that
// would read the DC's state fail. Setting calls return a nonzero value.
#define DT_METAFILE 5

#define META_EOF 0x0000
#define META_SAVEDC 0x001E
#define META_REALIZEPALETTE 0x0035
#define META_SETPALENTRIES 0x0037
#define META_CREATEPALETTE 0x00F7
#define META_SETBKMODE 0x0102
#define META_SETMAPMODE 0x0103
#define META_SETROP2 0x0104
#define META_SETPOLYFILLMODE 0x0106
#define META_SETSTRETCHBLTMODE 0x0107
#define META_SETTEXTCHAREXTRA 0x0108
#define META_RESTOREDC 0x0127
#define META_INVERTREGION 0x012A
#define META_PAINTREGION 0x012B
#define META_SELECTCLIPREGION 0x012C
#define META_SELECTOBJECT 0x012D
#define META_SETTEXTALIGN 0x012E
#define META_DIBCREATEPATTERNBRUSH 0x0142
#define META_DELETEOBJECT 0x01F0
#define META_SETBKCOLOR 0x0201
#define META_SETTEXTCOLOR 0x0209
#define META_SETTEXTJUSTIFICATION 0x020A
#define META_SETWINDOWORG 0x020B
#define META_SETWINDOWEXT 0x020C
#define META_SETVIEWPORTORG 0x020D
#define META_SETVIEWPORTEXT 0x020E
#define META_OFFSETWINDOWORG 0x020F
#define META_OFFSETVIEWPORTORG 0x0211
#define META_LINETO 0x0213
#define META_MOVETO 0x0214
#define META_OFFSETCLIPRGN 0x0220
#define META_FILLREGION 0x0228
#define META_SETMAPPERFLAGS 0x0231
#define META_SELECTPALETTE 0x0234
#define META_CREATEPENINDIRECT 0x02FA
#define META_CREATEFONTINDIRECT 0x02FB
#define META_CREATEBRUSHINDIRECT 0x02FC
#define META_POLYGON 0x0324
#define META_POLYLINE 0x0325
#define META_SCALEWINDOWEXT 0x0410
#define META_SCALEVIEWPORTEXT 0x0412
#define META_EXCLUDECLIPRECT 0x0415
#define META_INTERSECTCLIPRECT 0x0416
#define META_ELLIPSE 0x0418
#define META_RECTANGLE 0x041B
#define META_SETPIXEL 0x041F
#define META_FRAMEREGION 0x0429
#define META_TEXTOUT 0x0521
#define META_POLYPOLYGON 0x0538
#define META_ROUNDRECT 0x061C
#define META_PATBLT 0x061D
#define META_ESCAPE 0x0626
#define META_CREATEREGION 0x06FF
#define META_ARC 0x0817
#define META_PIE 0x081A
#define META_CHORD 0x0830
#define META_DIBBITBLT 0x0940
#define META_EXTTEXTOUT 0x0A32
#define META_DIBSTRETCHBLT 0x0B41
#define META_SETDIBTODEV 0x0D33
#define META_STRETCHDIB 0x0F43

// One record as EnumMetaFile hands it (a copy, suitably aligned).
struct METARECORD {
    DWORD rdSize;  // in words, these 3 included
    WORD rdFunction;
    WORD rdParm[1];
};
typedef METARECORD* LPMETARECORD;

// The objects a playing metafile has made, by slot.
struct HANDLETABLE {
    HGDIOBJ objectHandle[1];
};
typedef HANDLETABLE* LPHANDLETABLE;

// A metafile with how to show it (clipboard and containers): the mapping
// mode, the extents (MM_ISOTROPIC/MM_ANISOTROPIC: a suggested size in
// 0.01 mm, or an aspect ratio when negative; other modes: the picture's size
// in its units) and the metafile.
typedef int(CALLBACK* MFENUMPROC)(HDC hdc, HANDLETABLE* lpht, METARECORD* lpMR, int nObj,
                                  LPARAM param);

// NULL: in memory; else the file written when it closes.
WINBASEAPI HDC WINAPI CreateMetaFileA(LPCSTR pszFile);
// Ends the recording (the DC is gone) and gives the metafile.
WINBASEAPI HMETAFILE WINAPI CloseMetaFile(HDC hdc);
WINBASEAPI BOOL WINAPI DeleteMetaFile(HMETAFILE hmf);
// A copy in memory (file NULL) or written to the file and read from it.
WINBASEAPI HMETAFILE WINAPI CopyMetaFileA(HMETAFILE hmf, LPCSTR pszFile);
WINBASEAPI HMETAFILE WINAPI GetMetaFileA(LPCSTR pszFile);
// The bits (header and records): their size when lpBuffer is NULL, else as
// many as fit in nSize (0 when they do not fit).
WINBASEAPI UINT WINAPI GetMetaFileBitsEx(HMETAFILE hmf, UINT nSize, LPVOID lpBuffer);
// A metafile from bits; NULL with ERROR_INVALID_DATA when the header is
// not a metafile's.
WINBASEAPI HMETAFILE WINAPI SetMetaFileBitsEx(UINT nSize, const BYTE* lpData);
// Plays the records into hdc between a SaveDC and RestoreDC of its own,
// with a fresh object table whose objects are deleted at the end. Records
// that do not fit their size, or name a slot the table lacks, are skipped;
// a record size past the end ends the metafile there.
WINBASEAPI BOOL WINAPI PlayMetaFile(HDC hdc, HMETAFILE hmf);
// Each record in turn to the call-back (which may play it); stops when it
// returns 0.
WINBASEAPI BOOL WINAPI EnumMetaFile(HDC hdc, HMETAFILE hmf, MFENUMPROC proc, LPARAM param);
WINBASEAPI BOOL WINAPI PlayMetaFileRecord(HDC hdc, LPHANDLETABLE lpHandleTable, LPMETARECORD lpMR,
                                          UINT noObjs);

}  // extern "C"

// Fonts and text.
#include "win/gdi_text.h"
