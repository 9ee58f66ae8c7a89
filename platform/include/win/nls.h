// National language support: locale ids, code pages and locale information.
//
// Thread: any thread (locale values set through plat/control.h are guarded).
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

typedef DWORD LCTYPE;

#define LOCALE_SYSTEM_DEFAULT 0x0800
#define LOCALE_USER_DEFAULT 0x0400
#define LOCALE_NOUSEROVERRIDE 0x80000000

// The locale values GetLocaleInfoA answers.
#define LOCALE_SLIST 0x0000000C
#define LOCALE_IMEASURE 0x0000000D
#define LOCALE_SDECIMAL 0x0000000E
#define LOCALE_STHOUSAND 0x0000000F
#define LOCALE_ILZERO 0x00000012
#define LOCALE_SCURRENCY 0x00000014
#define LOCALE_INEGCURR 0x0000001C
#define LOCALE_SDATE 0x0000001D
#define LOCALE_STIME 0x0000001E
#define LOCALE_SSHORTDATE 0x0000001F
#define LOCALE_SLONGDATE 0x00000020
#define LOCALE_IDATE 0x00000021
#define LOCALE_ITIME 0x00000023
#define LOCALE_ICENTURY 0x00000024
#define LOCALE_ITLZERO 0x00000025
#define LOCALE_IDAYLZERO 0x00000026
#define LOCALE_IMONLZERO 0x00000027
#define LOCALE_S1159 0x00000028
#define LOCALE_S2359 0x00000029
#define LOCALE_SDAYNAME1 0x0000002A  // Monday; 2 to 7 follow, Sunday last
#define LOCALE_SABBREVDAYNAME1 0x00000031
#define LOCALE_SMONTHNAME1 0x00000038  // January; 2 to 12 follow
#define LOCALE_SABBREVMONTHNAME1 0x00000044
#define LOCALE_STIMEFORMAT 0x00001003

// Flags of GetTimeFormatA.
#define TIME_NOMINUTESORSECONDS 0x00000001
#define TIME_NOSECONDS 0x00000002
#define TIME_NOTIMEMARKER 0x00000004
#define TIME_FORCE24HOURFORMAT 0x00000008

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
// The locale's value of the type (cp1252, zero-terminated) into lpLCData;
// the result counts the characters with the terminator. cchData 0 asks for
// that count only. The values are those Windows NT 4.0 gives for en-US
// (0409), en-GB (0809), de-DE (0407), fr-FR (040C), sv-SE (041D) and ja-JP
// (0411; its texts that cp1252 cannot hold in their English form), or what
// plat::SetLocaleValue set. 0 with ERROR_INVALID_PARAMETER for another
// locale or a null buffer with a count, ERROR_INVALID_FLAGS for a type
// the locale does not deliver, ERROR_INSUFFICIENT_BUFFER when cchData is
// too small. LOCALE_USER_DEFAULT, LOCALE_SYSTEM_DEFAULT and 0 stand for
// GetUserDefaultLCID(); LOCALE_NOUSEROVERRIDE in LCType is ignored.
WINBASEAPI int WINAPI GetLocaleInfoA(LCID Locale, LCTYPE LCType, LPSTR lpLCData, int cchData);
// The time (lpTime; null: the local time now) as text by the picture
// lpFormat (null: the locale's LOCALE_STIMEFORMAT): h hh (12-hour), H HH
// (24-hour), m mm, s ss, t tt (the first letter of, or the whole, AM or
// PM text), text in single quotation marks as it stands, other characters
// as they stand. TIME_NOMINUTESORSECONDS leaves out the minutes and the
// seconds, TIME_NOSECONDS the seconds (each with the text before it),
// TIME_NOTIMEMARKER the marker, and TIME_FORCE24HOURFORMAT writes h as H.
// Results and errors as GetLocaleInfoA's.
WINBASEAPI int WINAPI GetTimeFormatA(LCID Locale, DWORD dwFlags, const SYSTEMTIME* lpTime,
                                     LPCSTR lpFormat, LPSTR lpTimeStr, int cchTime);
}
