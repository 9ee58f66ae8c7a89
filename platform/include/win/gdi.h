// Drawing objects, in the least form the toolbox needs so far: rectangular
// regions that can be made and deleted, and the character sets of code
// pages. Nothing is drawn yet.
//
// Thread: the program's main thread only (windows, their messages and the
// input state belong to it).
#pragma once

#include "win/types.h"

typedef void* HGDIOBJ;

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

extern "C" {

// A region covering the rectangle (the corners in either order); empty when
// the rectangle has no area.
WINBASEAPI HRGN WINAPI CreateRectRgn(int x1, int y1, int x2, int y2);

// Deletes a region. FALSE (and nothing else happens) for anything that is no
// live object.
WINBASEAPI BOOL WINAPI DeleteObject(HGDIOBJ ho);

// The character set, code page and code page bit that belong together, found
// from one of them carried in the pointer's low bits: TCI_SRCCODEPAGE a code
// page, TCI_SRCCHARSET a character set. Known: 1252 ANSI, 932 Shift-JIS, 936
// GB2312, 949 Hangul, 950 Big5. FALSE with ERROR_INVALID_PARAMETER for
// anything else, or no lpCs.
WINBASEAPI BOOL WINAPI TranslateCharsetInfo(DWORD* lpSrc, LPCHARSETINFO lpCs, DWORD dwFlags);

}  // extern "C"
