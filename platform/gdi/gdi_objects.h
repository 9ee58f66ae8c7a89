// The process's drawing objects, by handle (internal to the platform layer).
// A handle is a number never given out before, so a deleted or made-up
// handle is told apart without reading through it.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>

namespace plat::gdi {

struct Region {
    int left = 0, top = 0, right = 0, bottom = 0;  // all 0: empty
};

struct Objects {
    std::mutex mu;
    std::map<uintptr_t, Region> regions;
    uintptr_t next = 0x1000;  // handles step by 4
};

// Built on first use and never destroyed: modules may delete their objects
// while the process ends.
Objects& TheObjects();

}  // namespace plat::gdi
