// The engine library's own module (internal to the engine).
#pragma once

#include "win/types.h"

namespace engine {

// The instance handle recorded when the library was loaded (its resources
// are read through it).
HINSTANCE LibraryInstance();

}  // namespace engine
