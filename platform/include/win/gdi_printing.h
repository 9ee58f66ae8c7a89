// Printing: printers' DCs and information contexts, escapes, documents and
// pages.
//
// Thread: the program's main thread only.
#pragma once

#include "win/gdi_objects.h"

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

extern "C" {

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

}  // extern "C"
