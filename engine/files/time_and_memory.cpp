// Seconds since start-up and global heap blocks with their handle in front.
#include <cstring>

#include "files/os_services.h"
#include "win/memory.h"
#include "win/systime.h"

namespace engine {
namespace {

// The handle sits in the first bytes; the data starts at a 16-byte boundary
// after it.
constexpr uint32_t kFront = 16;

HGLOBAL& HandleOf(void* data) {
    return *reinterpret_cast<HGLOBAL*>(static_cast<char*>(data) - kFront);
}

}  // namespace

uint32_t SecondsSinceStart() {
    return GetTickCount() / 1000;
}

void* NewGlobalBlock(uint32_t size) {
    if (size > 0x7FFFFFFFu - kFront) return nullptr;
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size + kFront);
    if (!h) return nullptr;
    char* p = static_cast<char*>(GlobalLock(h));
    if (!p) {
        GlobalFree(h);
        return nullptr;
    }
    *reinterpret_cast<HGLOBAL*>(p) = h;
    return p + kFront;
}

void FreeGlobalBlock(void* data) {
    if (!data) return;
    HGLOBAL h = HandleOf(data);
    GlobalUnlock(h);
    GlobalFree(h);
}

int16_t ResizeGlobalBlock(void* data, uint32_t size) {
    if (size > 0x7FFFFFFFu - kFront) return -108;
    // The block stays locked: without GMEM_MOVEABLE it cannot move.
    return GlobalReAlloc(HandleOf(data), size + kFront, GMEM_ZEROINIT) ? 0 : -108;
}

}  // namespace engine
