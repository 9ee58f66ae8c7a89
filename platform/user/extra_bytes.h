// The extra bytes of a class or window (internal to the platform layer).
#pragma once

#include <vector>

#include "win/types.h"

namespace plat::user {

// Reads the 2, 4 or 8 bytes at a byte offset (little-endian; 2 and 4 bytes
// widen without sign for 2, with sign for 4) and, when `set` is given,
// writes its low bytes there. The value before; 0 with ERROR_INVALID_INDEX
// when the bytes do not lie within.
LONG_PTR AccessExtra(std::vector<BYTE>& bytes, int offset, size_t size, const LONG_PTR* set);

}  // namespace plat::user
