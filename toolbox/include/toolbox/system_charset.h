// The system's default character set: the character set of the system font,
// which is the one of the ANSI code page.
//
// Thread: the program's main thread only.
#pragma once

#include "toolbox/types.h"

// A Windows character set: 0 (ANSI) under Win32s; otherwise by the ANSI
// code page: 932 Shift-JIS 128, 936 GB2312 134, 949 Hangeul 129, 950 Big5
// 136, any other 0.
QXTOOLS_API int32_t GetDefaultSystemCharSet(void);
// True for the double-byte character sets 128, 129, 134 and 136.
QXTOOLS_API Boolean isDBCSCharSet(int32_t charSet);
