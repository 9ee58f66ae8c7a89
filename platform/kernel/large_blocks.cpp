// The kept large blocks. Bounds: only blocks of kLargeBytes or more are kept
// (smaller ones malloc reuses itself: its mmap threshold rises to the size of
// a freed mapped block, up to 32 MB on 64-bit hosts), and at most
// kKeptBytes in all: a block that would pass the bound makes room by freeing
// the oldest kept ones, and a block larger than the bound is never kept.
// A kept block serves a request at most a quarter smaller than it, so little
// of what it holds lies unused.
#include "kernel/large_blocks.h"

#include <cstdlib>
#include <deque>
#include <mutex>

namespace plat {
namespace {

constexpr size_t kLargeBytes = size_t(32) << 20;
constexpr size_t kKeptBytes = size_t(128) << 20;

struct Kept {
    char* data;
    size_t capacity;
};

struct Store {
    std::mutex mu;
    std::deque<Kept> blocks;  // oldest first
    size_t bytes = 0;
};

// Never destroyed: blocks may be freed by code running while the process ends.
Store& TheStore() {
    static Store* s = new Store;
    return *s;
}

}  // namespace

char* TakeDataBlock(size_t bytes, size_t& capacity) {
    if (bytes >= kLargeBytes) {
        Store& s = TheStore();
        std::lock_guard lock(s.mu);
        auto best = s.blocks.end();
        for (auto it = s.blocks.begin(); it != s.blocks.end(); ++it) {
            if (it->capacity >= bytes && it->capacity - bytes <= it->capacity / 4 &&
                (best == s.blocks.end() || it->capacity < best->capacity))
                best = it;
        }
        if (best != s.blocks.end()) {
            char* data = best->data;
            capacity = best->capacity;
            s.bytes -= capacity;
            s.blocks.erase(best);
            return data;
        }
    }
    capacity = bytes;
    return static_cast<char*>(std::malloc(bytes));
}

void GiveBackDataBlock(char* data, size_t capacity) {
    if (!data) return;
    if (capacity < kLargeBytes || capacity > kKeptBytes) {
        std::free(data);
        return;
    }
    Store& s = TheStore();
    std::lock_guard lock(s.mu);
    while (s.bytes + capacity > kKeptBytes) {
        std::free(s.blocks.front().data);
        s.bytes -= s.blocks.front().capacity;
        s.blocks.pop_front();
    }
    s.blocks.push_back({data, capacity});
    s.bytes += capacity;
}

}  // namespace plat
