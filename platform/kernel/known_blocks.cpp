// Resource data handed out, and the look-up of any known block.
#include "kernel/known_blocks.h"

#include <map>
#include <mutex>

namespace plat {
namespace {

struct Resources {
    std::mutex mu;
    std::map<const char*, size_t> blocks;  // start, size
};

Resources& TheResources() {
    static Resources* r = new Resources;
    return *r;
}

}  // namespace

void NoteResourceData(const void* data, size_t size) {
    Resources& r = TheResources();
    std::lock_guard lock(r.mu);
    r.blocks[static_cast<const char*>(data)] = size;
}

bool KnownBlockRoom(const void* p, size_t& room) {
    if (GlobalBlockRoom(p, room)) return true;
    Resources& r = TheResources();
    std::lock_guard lock(r.mu);
    return RoomIn(r.blocks, p, [](size_t size) { return size; }, room);
}

}  // namespace plat
