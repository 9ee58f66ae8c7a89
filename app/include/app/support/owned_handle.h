// A handle owned by a scope: freed (DisposeHandle) when the owner ends or
// takes another, unless released first. Not copyable; the handle's data
// may still move while it is owned (bytes() is valid until the next call
// that can move memory).
//
// Thread: the program's main thread only.
#pragma once

#include <cstdint>
#include <span>
#include <utility>

#include "app/support/memory_calls.h"

class OwnedHandle {
  public:
    explicit OwnedHandle(Handle h = nullptr) : h_(h) {}
    ~OwnedHandle() { reset(); }
    OwnedHandle(const OwnedHandle&) = delete;
    OwnedHandle& operator=(const OwnedHandle&) = delete;

    Handle get() const { return h_; }
    // The handle, no longer owned.
    Handle release() { return std::exchange(h_, nullptr); }
    // Frees the handle owned (unless it is h) and owns h.
    void reset(Handle h = nullptr) {
        if (h_ && h_ != h) DisposeHandle(h_);
        h_ = h;
    }
    // The handle's data; empty for none.
    std::span<const uint8_t> bytes() const {
        if (!h_ || !*h_) return {};
        return {reinterpret_cast<const uint8_t*>(*h_), GetHandleSize(h_)};
    }

  private:
    Handle h_;
};
