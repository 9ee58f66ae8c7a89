// Marks the graphics calls that other parts of the toolbox library (the
// picture code, text, windows) and the library's tests reach: visible
// outside the library as C++ names in namespace graphics, but not part of
// its API, which is the C calls of include/toolbox/.
#pragma once

#define GRAPHICS_INTERNAL __attribute__((visibility("default")))

namespace graphics {

// The library's trace of failures its callers are not told of. It writes
// nothing: the texts name each failure where it happens.
inline void DebugTrace(const char*) {}

}  // namespace graphics
