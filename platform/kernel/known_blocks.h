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

// In an ordered map from block starts to what sizeOf turns into their
// sizes: the room from p to the end of the block p lies in. Just past a
// block's end is still the block's (room 0): its capacity, or the
// allocator's own header, lies there, never another block.
template <class Map, class SizeOf>
bool RoomIn(const Map& blocks, const void* p, SizeOf sizeOf, size_t& room) {
    const char* c = static_cast<const char*>(p);
    auto it = blocks.upper_bound(c);
    if (it == blocks.begin()) return false;
    --it;
    const size_t size = sizeOf(it->second);
    if (c > it->first + size) return false;
    room = static_cast<size_t>(it->first + size - c);
    return true;
}

}  // namespace plat
