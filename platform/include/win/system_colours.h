// System colours: the "Windows Standard" scheme until SetSysColors changes
// it (then every top-level window gets WM_SYSCOLORCHANGE and every window is
// repainted, frames included).
#pragma once

#include "win/gdi.h"

#define COLOR_SCROLLBAR 0
#define COLOR_BACKGROUND 1
#define COLOR_DESKTOP 1
#define COLOR_ACTIVECAPTION 2
#define COLOR_INACTIVECAPTION 3
#define COLOR_MENU 4
#define COLOR_WINDOW 5
#define COLOR_WINDOWFRAME 6
#define COLOR_MENUTEXT 7
#define COLOR_WINDOWTEXT 8
#define COLOR_CAPTIONTEXT 9
#define COLOR_ACTIVEBORDER 10
#define COLOR_INACTIVEBORDER 11
#define COLOR_APPWORKSPACE 12
#define COLOR_HIGHLIGHT 13
#define COLOR_HIGHLIGHTTEXT 14
#define COLOR_BTNFACE 15
#define COLOR_3DFACE 15
#define COLOR_BTNSHADOW 16
#define COLOR_3DSHADOW 16
#define COLOR_GRAYTEXT 17
#define COLOR_BTNTEXT 18
#define COLOR_INACTIVECAPTIONTEXT 19
#define COLOR_BTNHIGHLIGHT 20
#define COLOR_3DHIGHLIGHT 20
#define COLOR_3DHILIGHT 20
#define COLOR_BTNHILIGHT 20
#define COLOR_3DDKSHADOW 21
#define COLOR_3DLIGHT 22
#define COLOR_INFOTEXT 23
#define COLOR_INFOBK 24

extern "C" {

// 0 for an index out of range.
WINBASEAPI DWORD WINAPI GetSysColor(int nIndex);
// A brush of the colour that follows it through SetSysColors; it belongs to
// the system (DeleteObject leaves it). NULL for an index out of range.
WINBASEAPI HBRUSH WINAPI GetSysColorBrush(int nIndex);
// FALSE when an index is out of range (nothing changes then).
WINBASEAPI BOOL WINAPI SetSysColors(int cElements, const INT* lpaElements,
                                    const COLORREF* lpaRgbValues);

}  // extern "C"
