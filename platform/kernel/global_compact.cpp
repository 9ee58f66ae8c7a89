// GlobalCompact: the largest free block, as the host set it.
#include <atomic>

#include "kernel/resets.h"
#include "plat/memory.h"
#include "win/memory.h"

namespace {
constexpr SIZE_T kUnlimited = 0x7FFFFFFF;  // as much as a 32-bit process could ask for
std::atomic<SIZE_T> largestFree{kUnlimited};
const plat::ResetRegistration kLargestFreeReset{plat::ResetStage::Settings,
                                                [] { largestFree = kUnlimited; }};
}  // namespace

namespace plat {
void SetLargestFreeBlock(SIZE_T bytes) {
    largestFree = bytes;
}
}  // namespace plat

extern "C" SIZE_T WINAPI GlobalCompact(DWORD) {
    return largestFree;
}
