// Fonts and text: character sets, a DC's text state, logical fonts realised
// for a DC's resolution and mapping, their metrics, text output, formatted
// text (DrawTextA and friends) and the enumeration of faces. Text is
// single-byte cp1252 (OEM_CHARSET fonts read code page 437, symbol faces
// their own encoding). Advances are whole device pixels, so what is measured
// is exactly what is drawn.
//
// Thread: the program's main thread only.
#pragma once

#include "win/gdi_objects.h"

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

// Text alignment (SetTextAlign): the reference point's place on the text.
#define TA_NOUPDATECP 0
#define TA_UPDATECP 1
#define TA_LEFT 0
#define TA_RIGHT 2
#define TA_CENTER 6
#define TA_TOP 0
#define TA_BOTTOM 8
#define TA_BASELINE 24

#define LF_FACESIZE 32
#define LF_FULLFACESIZE 64

struct LOGFONTA {
    LONG lfHeight;      // < 0: em height; > 0: cell height; 0: 12 points
    LONG lfWidth;       // 0: as designed
    LONG lfEscapement;  // tenths of a degree, anticlockwise
    LONG lfOrientation;
    LONG lfWeight;
    BYTE lfItalic;
    BYTE lfUnderline;
    BYTE lfStrikeOut;
    BYTE lfCharSet;
    BYTE lfOutPrecision;
    BYTE lfClipPrecision;
    BYTE lfQuality;
    BYTE lfPitchAndFamily;
    CHAR lfFaceName[LF_FACESIZE];
};
typedef LOGFONTA* LPLOGFONTA;

struct TEXTMETRICA {
    LONG tmHeight;
    LONG tmAscent;
    LONG tmDescent;
    LONG tmInternalLeading;
    LONG tmExternalLeading;
    LONG tmAveCharWidth;
    LONG tmMaxCharWidth;
    LONG tmWeight;
    LONG tmOverhang;
    LONG tmDigitizedAspectX;
    LONG tmDigitizedAspectY;
    BYTE tmFirstChar;
    BYTE tmLastChar;
    BYTE tmDefaultChar;
    BYTE tmBreakChar;
    BYTE tmItalic;
    BYTE tmUnderlined;
    BYTE tmStruckOut;
    BYTE tmPitchAndFamily;  // TMPF_FIXED_PITCH set means variable pitch
    BYTE tmCharSet;
};
typedef TEXTMETRICA* LPTEXTMETRICA;

struct NEWTEXTMETRICA : TEXTMETRICA {
    DWORD ntmFlags;
    UINT ntmSizeEM;
    UINT ntmCellHeight;
    UINT ntmAvgWidth;
};

struct NEWTEXTMETRICEXA {
    NEWTEXTMETRICA ntmTm;
    FONTSIGNATURE ntmFontSig;
};

struct ENUMLOGFONTA {
    LOGFONTA elfLogFont;
    BYTE elfFullName[LF_FULLFACESIZE];
    BYTE elfStyle[LF_FACESIZE];
};

struct ENUMLOGFONTEXA {
    LOGFONTA elfLogFont;
    BYTE elfFullName[LF_FULLFACESIZE];
    BYTE elfStyle[LF_FACESIZE];
    BYTE elfScript[LF_FACESIZE];
};

struct PANOSE {
    BYTE bFamilyType, bSerifStyle, bWeight, bProportion, bContrast, bStrokeVariation, bArmStyle,
        bLetterform, bMidline, bXHeight;
};

struct OUTLINETEXTMETRICA {
    UINT otmSize;
    TEXTMETRICA otmTextMetrics;
    BYTE otmFiller;
    PANOSE otmPanoseNumber;
    UINT otmfsSelection;
    UINT otmfsType;
    int otmsCharSlopeRise;
    int otmsCharSlopeRun;
    int otmItalicAngle;
    UINT otmEMSquare;
    int otmAscent;
    int otmDescent;
    UINT otmLineGap;
    UINT otmsCapEmHeight;
    UINT otmsXHeight;
    RECT otmrcFontBox;
    int otmMacAscent;
    int otmMacDescent;
    UINT otmMacLineGap;
    UINT otmusMinimumPPEM;
    POINT otmptSubscriptSize;
    POINT otmptSubscriptOffset;
    POINT otmptSuperscriptSize;
    POINT otmptSuperscriptOffset;
    UINT otmsStrikeoutSize;
    int otmsStrikeoutPosition;
    int otmsUnderscoreSize;
    int otmsUnderscorePosition;
    // Offsets from the structure's start to the names that follow it.
    LPSTR otmpFamilyName;
    LPSTR otmpFaceName;
    LPSTR otmpStyleName;
    LPSTR otmpFullName;
};

struct ABC {
    int abcA;
    UINT abcB;
    int abcC;
};
typedef ABC* LPABC;

#define FW_DONTCARE 0
#define FW_THIN 100
#define FW_LIGHT 300
#define FW_NORMAL 400
#define FW_MEDIUM 500
#define FW_SEMIBOLD 600
#define FW_BOLD 700
#define FW_HEAVY 900

#define OUT_DEFAULT_PRECIS 0
#define CLIP_DEFAULT_PRECIS 0
#define DEFAULT_QUALITY 0
#define DEFAULT_PITCH 0
#define FIXED_PITCH 1
#define VARIABLE_PITCH 2
#define FF_DONTCARE 0x00
#define FF_ROMAN 0x10
#define FF_SWISS 0x20
#define FF_MODERN 0x30
#define FF_SCRIPT 0x40
#define FF_DECORATIVE 0x50

#define TMPF_FIXED_PITCH 0x01
#define TMPF_VECTOR 0x02
#define TMPF_TRUETYPE 0x04
#define TMPF_DEVICE 0x08

#define RASTER_FONTTYPE 0x0001
#define DEVICE_FONTTYPE 0x0002
#define TRUETYPE_FONTTYPE 0x0004

#define NTM_REGULAR 0x00000040
#define NTM_BOLD 0x00000020
#define NTM_ITALIC 0x00000001

#define ETO_OPAQUE 0x0002
#define ETO_CLIPPED 0x0004

#define DT_TOP 0x00000000
#define DT_LEFT 0x00000000
#define DT_CENTER 0x00000001
#define DT_RIGHT 0x00000002
#define DT_VCENTER 0x00000004
#define DT_BOTTOM 0x00000008
#define DT_WORDBREAK 0x00000010
#define DT_SINGLELINE 0x00000020
#define DT_EXPANDTABS 0x00000040
#define DT_TABSTOP 0x00000080
#define DT_NOCLIP 0x00000100
#define DT_EXTERNALLEADING 0x00000200
#define DT_CALCRECT 0x00000400
#define DT_NOPREFIX 0x00000800
#define DT_EDITCONTROL 0x00002000
#define DT_PATH_ELLIPSIS 0x00004000
#define DT_END_ELLIPSIS 0x00008000
#define DT_MODIFYSTRING 0x00010000
#define DT_WORD_ELLIPSIS 0x00040000

typedef int(CALLBACK* FONTENUMPROCA)(const LOGFONTA*, const TEXTMETRICA*, DWORD, LPARAM);
typedef BOOL(CALLBACK* GRAYSTRINGPROC)(HDC, LPARAM, int);

extern "C" {

// ---- Text state -------------------------------------------------------------
WINBASEAPI UINT WINAPI SetTextAlign(HDC hdc, UINT align);
WINBASEAPI UINT WINAPI GetTextAlign(HDC hdc);
WINBASEAPI int WINAPI SetTextCharacterExtra(HDC hdc, int extra);
WINBASEAPI int WINAPI GetTextCharacterExtra(HDC hdc);
WINBASEAPI BOOL WINAPI SetTextJustification(HDC hdc, int extra, int count);
WINBASEAPI DWORD WINAPI SetMapperFlags(HDC hdc, DWORD flags);

// The character set, code page and code page bit that belong together, found
// from one of them carried in the pointer's low bits: TCI_SRCCODEPAGE a code
// page, TCI_SRCCHARSET a character set. Known: 1252 ANSI, 932 Shift-JIS, 936
// GB2312, 949 Hangul, 950 Big5. FALSE with ERROR_INVALID_PARAMETER for
// anything else, or no lpCs.
WINBASEAPI BOOL WINAPI TranslateCharsetInfo(DWORD* lpSrc, LPCHARSETINFO lpCs, DWORD dwFlags);

// ---- Logical fonts -------------------------------------------------------------
WINBASEAPI HFONT WINAPI CreateFontA(int cHeight, int cWidth, int cEscapement, int cOrientation,
                                    int cWeight, DWORD bItalic, DWORD bUnderline, DWORD bStrikeOut,
                                    DWORD iCharSet, DWORD iOutPrecision, DWORD iClipPrecision,
                                    DWORD iQuality, DWORD iPitchAndFamily, LPCSTR pszFaceName);
WINBASEAPI HFONT WINAPI CreateFontIndirectA(const LOGFONTA* lplf);
// The face the selected font was realised with; the characters copied (the
// length needed without a buffer).
WINBASEAPI int WINAPI GetTextFaceA(HDC hdc, int c, LPSTR lpName);

// ---- Metrics (logical units) ---------------------------------------------------
WINBASEAPI BOOL WINAPI GetTextMetricsA(HDC hdc, LPTEXTMETRICA lptm);
// TrueType faces only; 0 for others. Without a buffer: the size needed.
WINBASEAPI UINT WINAPI GetOutlineTextMetricsA(HDC hdc, UINT cjCopy, OUTLINETEXTMETRICA* potm);
WINBASEAPI BOOL WINAPI GetCharWidthA(HDC hdc, UINT iFirst, UINT iLast, INT* lpBuffer);
WINBASEAPI BOOL WINAPI GetCharWidth32A(HDC hdc, UINT iFirst, UINT iLast, INT* lpBuffer);
WINBASEAPI BOOL WINAPI GetCharABCWidthsA(HDC hdc, UINT wFirst, UINT wLast, LPABC lpABC);
// The sum of the advances, plus the character extra per character, plus the
// justification extra when the text holds the break characters.
WINBASEAPI BOOL WINAPI GetTextExtentPointA(HDC hdc, LPCSTR lpString, int c, LPSIZE lpsz);
WINBASEAPI BOOL WINAPI GetTextExtentPoint32A(HDC hdc, LPCSTR lpString, int c, LPSIZE psizl);
// lpnFit: how many characters fit in nMaxExtent; lpnDx: the extent up to
// and including each character.
WINBASEAPI BOOL WINAPI GetTextExtentExPointA(HDC hdc, LPCSTR lpszString, int cchString,
                                             int nMaxExtent, INT* lpnFit, INT* lpnDx,
                                             LPSIZE lpSize);

// ---- Output ------------------------------------------------------------------------
WINBASEAPI BOOL WINAPI TextOutA(HDC hdc, int x, int y, LPCSTR lpString, int c);
// lpDx, when given, holds exactly c advances in logical units: the caller
// owns its length (a shorter array cannot be detected).
WINBASEAPI BOOL WINAPI ExtTextOutA(HDC hdc, int x, int y, UINT options, const RECT* lprect,
                                   LPCSTR lpString, UINT c, const INT* lpDx);
// MAKELONG(width, height) of what was drawn; tab stops as for
// GetTabbedTextExtentA.
WINBASEAPI LONG WINAPI TabbedTextOutA(HDC hdc, int x, int y, LPCSTR lpString, int chCount,
                                      int nTabPositions, const INT* lpnTabStopPositions,
                                      int nTabOrigin);
// No tab positions: every eight average character widths; one: that
// interval; more: those positions, relative to the text's start.
WINBASEAPI DWORD WINAPI GetTabbedTextExtentA(HDC hdc, LPCSTR lpString, int chCount,
                                             int nTabPositions, const INT* lpnTabStopPositions);
// The text's height; DT_CALCRECT sets the rectangle's size and draws nothing.
WINBASEAPI int WINAPI DrawTextA(HDC hdc, LPCSTR lpchText, int cchText, LPRECT lprc, UINT format);
// Draws the text (or what lpOutputFunc draws) greyed: every other pixel, in
// the brush's colour (the text colour without a brush).
WINBASEAPI BOOL WINAPI GrayStringA(HDC hDC, HBRUSH hBrush, GRAYSTRINGPROC lpOutputFunc,
                                   LPARAM lpData, int nCount, int X, int Y, int nWidth,
                                   int nHeight);

// ---- Enumeration -------------------------------------------------------------------
// Faces in the face table's order, then the added files' by name; a raster
// face named enumerates each of its sizes. Stops when the callback returns 0
// and returns its last result.
WINBASEAPI int WINAPI EnumFontFamiliesA(HDC hdc, LPCSTR lpLogfont, FONTENUMPROCA lpProc,
                                        LPARAM lParam);
WINBASEAPI int WINAPI EnumFontsA(HDC hdc, LPCSTR lpLogfont, FONTENUMPROCA lpProc, LPARAM lParam);
WINBASEAPI int WINAPI EnumFontFamiliesExA(HDC hdc, LPLOGFONTA lpLogfont, FONTENUMPROCA lpProc,
                                          LPARAM lParam, DWORD dwFlags);

}  // extern "C"
