// Bitmaps and DIBs: device-dependent bitmaps, device-independent bitmaps in
// their documented layouts, and DIB sections whose bits the program reads
// and writes directly.
//
// Thread: the program's main thread only.
#pragma once

#include "win/gdi_objects.h"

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

extern "C" {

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

}  // extern "C"
