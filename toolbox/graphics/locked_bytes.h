// A handle's bytes read in place: the handle locked for the reader's life
// and its lock state given back at the end.
#pragma once

#include <cstddef>
#include <cstdint>

#include "toolbox/memory.h"

namespace graphics {

class LockedBytes {
  public:
    // A null or bad handle gives no bytes (bytes() null, size() 0).
    explicit LockedBytes(Handle h) : h_(h) {
        uint32_t size = 0;
        if (!h_ || MemGetHandleSize(h_, &size) != noErr) return;
        MemGetHandleState(h_, &state_);
        MemSetHandleLock(h_, 1);
        bytes_ = reinterpret_cast<const uint8_t*>(*h_);
        size_ = size;
    }
    LockedBytes(const LockedBytes&) = delete;
    LockedBytes& operator=(const LockedBytes&) = delete;
    ~LockedBytes() {
        if (bytes_) MemSetHandleState(h_, state_);
    }
    const uint8_t* bytes() const { return bytes_; }
    size_t size() const { return size_; }

  private:
    Handle h_;
    int8_t state_ = 0;
    const uint8_t* bytes_ = nullptr;
    size_t size_ = 0;
};

}  // namespace graphics
