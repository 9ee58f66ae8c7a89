// The stack left below the caller's frame.
#include "app/support/stack_reserve.h"

#include "win/process.h"

namespace {

// What one more level of evaluation may need at most, with room for the
// calls below it. Sanitizer builds grow every frame several times over.
#if defined(__SANITIZE_ADDRESS__)
constexpr size_t kReserve = 512 * 1024;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr size_t kReserve = 512 * 1024;
#else
constexpr size_t kReserve = 128 * 1024;
#endif
#else
constexpr size_t kReserve = 128 * 1024;
#endif

}  // namespace

size_t RemainingStack() {
    ULONG_PTR low = 0, high = 0;
    GetCurrentThreadStackLimits(&low, &high);
    // The frame address, not a local's: a sanitizer may keep locals elsewhere.
    const auto here = reinterpret_cast<ULONG_PTR>(__builtin_frame_address(0));
    return here > low && here <= high ? size_t(here - low) : 0;
}

bool StackReserveLeft() {
    return RemainingStack() >= kReserve;
}
