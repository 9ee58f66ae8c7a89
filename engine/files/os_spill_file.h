// Scratch files for data that does not fit in memory for a while (internal
// to the engine): one new file in the system's temporary folder, removed by
// the system when its handle is closed (OSClose), whatever happened before.
// Read and written with OSRead and OSWrite at explicit offsets.
#pragma once

#include "base/engine_internal.h"
#include "win/types.h"

namespace engine {

// A new, empty scratch file open for reading and writing, or
// INVALID_HANDLE_VALUE when none could be made (no temporary folder, a
// full disk): the caller then does without.
ENGINE_INTERNAL HANDLE CreateSpillFile();

}  // namespace engine
