// Marks the engine's internal calls that its tests reach as well: visible
// outside the library (as C++ names in namespace engine), but not part of its
// API, which is the C calls of include/engine/.
#pragma once

#define ENGINE_INTERNAL __attribute__((visibility("default")))
