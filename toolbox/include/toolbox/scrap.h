// The clipboard as the program's scrap.
//
// Thread: the program's main thread only.
#pragma once

#include "toolbox/types.h"

// Empties the clipboard; 0, or -1 when it cannot be opened.
QXTOOLS_API int32_t ML_ZeroScrap(void);
