// The system's default character set: the character set of the system font,
// which is the one of the ANSI code page.
//
// Thread: the program's main thread only.
#pragma once

#include "toolbox/types.h"

// A Windows character set (ANSI_CHARSET 0, SHIFTJIS_CHARSET 128, ...).
QXTOOLS_API int32_t GetDefaultSystemCharSet(void);
