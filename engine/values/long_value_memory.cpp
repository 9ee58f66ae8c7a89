// Target memories of long values.
#include "values/long_value_memory.h"

#include "toolbox/memory.h"
#include "win/memory.h"

namespace engine {

ValueMemory::~ValueMemory() {
    Release();
}

bool ValueMemory::Exists() const {
    if (p_->memoryKind == kBigMemoryHandle) return p_->handle != nullptr;
    if (p_->memoryKind == kBigMemoryGlobal) return p_->global != nullptr;
    return false;
}

bool ValueMemory::Make() {
    if (p_->memoryKind == kBigMemoryHandle) {
        Handle h = nullptr;
        if (MemNewHandle(&h, 0, 0) & 0xFFFF) return false;
        p_->handle = h;
        return h != nullptr;
    }
    if (p_->memoryKind == kBigMemoryGlobal) {
        p_->global = GlobalAlloc(GMEM_MOVEABLE, 0);
        return p_->global != nullptr;
    }
    return false;
}

void ValueMemory::Unmake() {
    Release();
    if (p_->memoryKind == kBigMemoryHandle && p_->handle) {
        MemDisposeHandle(p_->handle);
        p_->handle = nullptr;
    } else if (p_->memoryKind == kBigMemoryGlobal && p_->global) {
        GlobalFree(p_->global);
        p_->global = nullptr;
    }
}

uint32_t ValueMemory::Size() const {
    if (p_->memoryKind == kBigMemoryHandle) {
        uint32_t size = 0;
        if (MemGetHandleSize(p_->handle, &size) & 0xFFFF) return 0;
        return size;
    }
    return static_cast<uint32_t>(GlobalSize(p_->global));
}

bool ValueMemory::Resize(uint32_t size) {
    if (held_) return false;
    if (p_->memoryKind == kBigMemoryHandle) {
        if (size > kMaxHandleSize) return false;
        return (MemSetHandleSize(p_->handle, size) & 0xFFFF) == 0;
    }
    // A moveable block of size 0 would be discarded: it keeps one byte.
    HGLOBAL moved = GlobalReAlloc(p_->global, size ? size : 1, GMEM_MOVEABLE);
    if (!moved) return false;
    p_->global = moved;
    return true;
}

uint8_t* ValueMemory::Hold() {
    if (held_) Release();
    if (p_->memoryKind == kBigMemoryHandle) {
        if (MemGetHandleState(p_->handle, &handleState_) & 0xFFFF) return nullptr;
        MemSetHandleLock(p_->handle, 1);
        held_ = true;
        return reinterpret_cast<uint8_t*>(*p_->handle);
    }
    uint8_t* data = static_cast<uint8_t*>(GlobalLock(p_->global));
    held_ = data != nullptr;
    return data;
}

void ValueMemory::Release() {
    if (!held_) return;
    held_ = false;
    if (p_->memoryKind == kBigMemoryHandle)
        MemSetHandleState(p_->handle, handleState_);
    else
        GlobalUnlock(p_->global);
}

}  // namespace engine
