// National language support: locale ids and code pages.
//
// Thread: any thread (the calls keep no state of their own).
#pragma once

#include "win/types.h"

#define LANG_NEUTRAL 0x00
#define LANG_ENGLISH 0x09
#define SUBLANG_DEFAULT 0x01
#define SORT_DEFAULT 0x0
#define MAKELANGID(p, s) ((((WORD)(s)) << 10) | (WORD)(p))
#define MAKELCID(lgid, srtid) ((DWORD)((((DWORD)((WORD)(srtid))) << 16) | ((DWORD)((WORD)(lgid)))))
#define LANGIDFROMLCID(lcid) ((WORD)(lcid))
#define PRIMARYLANGID(lgid) ((WORD)(lgid)&0x3ff)
#define SUBLANGID(lgid) ((WORD)(lgid) >> 10)

extern "C" {
// 0x0409 (English, United States) unless $QX_LCID gives another locale id in
// hexadecimal ("0407" or "0x0407"); a value that is not such a number, or
// is 0, is ignored. The user's and the system's locale are the same.
WINBASEAPI LCID WINAPI GetUserDefaultLCID(void);
WINBASEAPI LCID WINAPI GetSystemDefaultLCID(void);
WINBASEAPI LANGID WINAPI GetUserDefaultLangID(void);
WINBASEAPI LANGID WINAPI GetSystemDefaultLangID(void);
// The ANSI code page, 1252, and the OEM code page, 437.
WINBASEAPI UINT WINAPI GetACP(void);
WINBASEAPI UINT WINAPI GetOEMCP(void);
// Whether the byte begins a double-byte character in the ANSI code page;
// never in cp1252.
WINBASEAPI BOOL WINAPI IsDBCSLeadByte(BYTE TestChar);
}
