// A byte vector that grows without zeroing its new bytes (internal to the
// engine): for buffers whose every byte is written before it is read, where
// the zeroing would be a pass of its own over memory just mapped.
#pragma once

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace engine {

template <class T>
struct UnzeroedAllocator : std::allocator<T> {
    template <class U>
    struct rebind {
        using other = UnzeroedAllocator<U>;
    };
    UnzeroedAllocator() = default;
    template <class U>
    UnzeroedAllocator(const UnzeroedAllocator<U>&) noexcept {}
    template <class U>
    void construct(U* p) noexcept {
        ::new (static_cast<void*>(p)) U;
    }
    template <class U, class... A>
    void construct(U* p, A&&... a) {
        ::new (static_cast<void*>(p)) U(std::forward<A>(a)...);
    }
};

using UnzeroedBytes = std::vector<uint8_t, UnzeroedAllocator<uint8_t>>;

}  // namespace engine
