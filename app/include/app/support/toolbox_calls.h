// The rest of the toolbox glue: the command line's files, byte order of
// stored values, the stack's room, the movie toolkit's start and end, the
// calls that have no work on this platform, and routine descriptors.
//
// Thread: the program's main thread only.
#pragma once

#include <cstdint>

#include "toolbox/app_files.h"
#include "toolbox/types.h"

// The files named in CommandLineText: *message 1 to print them, 0 to open.
void CountAppFiles(int16_t* message, int16_t* count);
// File index (from 1) of the command line; an empty record (valid 0) when
// it is not found or there is no such file.
void GetAppFiles(int16_t index, AppFileRecord* file);

// Reverse the bytes of a stored 32-bit value / 8-byte double in place (the
// same call serves both directions). SwapRectBytes is slots/byte_order.h's.
void SwapLongInPlace(void* value);
void SwapDoubleInPlace(void* value);

// The stack still free of the nominal 32 KB budget below StackBase, never
// more than the thread's real room below the caller; negative once the
// budget is spent. Deep recursions test it.
int32_t StackSpace();

// Starts the movie toolkit: its answer (1 when no movie platform is
// installed), or 5 when it started with a version below 11008.
int32_t InitMovies();
void ExitMovies();

// Calls with no work here; they keep their arguments.
void MoreMasters();
void ClearAppFile(int16_t index);
void FlushEvents(int16_t eventMask, int16_t stopMask);
// False: no size is shown as a real (outline) size.
bool RealFont(int16_t font, int16_t size);
// Stores 0 through result and answers 0.
int32_t ZeroResultStub(int32_t value, void* port, int32_t* result);

// A call-back routine as the toolbox stores it: its address, unchanged.
template <typename Routine>
Routine NewRoutineProc(Routine routine) {
    return routine;
}
