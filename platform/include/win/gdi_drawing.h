// Drawing: pixels, raster operations and block transfers, fills, lines and
// shapes, through a DC's clip and in its logical units.
//
// Thread: the program's main thread only.
#pragma once

#include "win/gdi_bitmaps.h"
#include "win/gdi_device_contexts.h"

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

}  // extern "C"
