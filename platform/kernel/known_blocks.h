// Memory blocks the layer handed out (internal to the platform layer), so
// that a call given a pointer into one can check a length against it.
#pragma once

#include <cstddef>

namespace plat {

// The bytes from p to the end of the global or local memory block, or the
// resource data, that p lies in; false when it lies in none of them.
bool KnownBlockRoom(const void* p, size_t& room);
// Within the global heap only.
bool GlobalBlockRoom(const void* p, size_t& room);
// Records resource data handed out by LoadResource.
void NoteResourceData(const void* data, size_t size);

}  // namespace plat
