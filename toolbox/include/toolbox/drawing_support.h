// The drawing support the port code relies on: a scratch region and the
// global atom "thePort". Started once by the toolbox library's attach and
// stopped by its detach.
//
// Thread: the program's main thread only.
#pragma once

#include "toolbox/types.h"

// Creates the empty scratch region and adds the atom. noErr, or memFullErr
// when either cannot be had (nothing is then left behind).
QXTOOLS_API OSErr DrawingSupportStart(void);

// Deletes the scratch region and the atom; nothing when not started.
QXTOOLS_API void DrawingSupportStop(void);
