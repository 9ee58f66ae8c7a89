// The growable handle array and the memory wrappers it grows through.
#include "text/handle_array.h"

#include "plat/assert.h"
#include "toolbox/memory.h"

namespace text {

bool SetHandleBytes(Handle h, int64_t size) {
    if (!h || size < 0 || size > int64_t(kMaxHandleSize)) return false;
    return MemSetHandleSize(h, uint32_t(size)) == noErr;
}

int64_t HandleBytes(Handle h) {
    uint32_t size = 0;
    if (!h || MemGetHandleSize(h, &size) != noErr) return 0;
    return size;
}

Handle NewHandleOf(int64_t size, bool clear) {
    Handle h = nullptr;
    if (size < 0 || size > int64_t(kMaxHandleSize)) return nullptr;
    return MemNewHandle(&h, uint32_t(size), clear) == noErr ? h : nullptr;
}

Ptr NewPointerOf(int64_t size, bool clear) {
    Ptr p = nullptr;
    if (size < 0 || size > int64_t(kMaxHandleSize)) return nullptr;
    return MemNewPtr(&p, uint32_t(size), clear) == noErr ? p : nullptr;
}

bool HandleArray::Create(int32_t growthStep, int32_t elementSize) {
    QX_ASSERT(growthStep >= 0 && elementSize > 0);
    *this = HandleArray{};
    growthStep_ = growthStep;
    elementSize_ = elementSize;
    handle_ = NewHandleOf(0);
    return handle_ != nullptr;
}

void HandleArray::Dispose() {
    if (handle_) MemDisposeHandle(handle_);
    handle_ = nullptr;
    used_ = capacity_ = 0;
    lock_ = HandleLock{};
}

bool HandleArray::Resize(int64_t capacity) {
    if (capacity < 0 || capacity > INT32_MAX) return false;
    if (!SetHandleBytes(handle_, capacity * elementSize_)) return false;
    capacity_ = int32_t(capacity);
    return true;
}

bool HandleArray::EnsureCapacity(int32_t n) {
    if (capacity_ >= n) return true;
    return Resize(int64_t(n) + growthStep_);
}

void HandleArray::Shrink(int32_t n) {
    // Giving room back never loses elements; a refused shrink keeps the room.
    if (int64_t(capacity_) > int64_t(n) + growthStep_) (void)Resize(int64_t(n) + growthStep_);
}

bool HandleArray::InsertOrRemove(int32_t position, int32_t delta) {
    QX_ASSERT(position >= 0 && position <= used_ && int64_t(position) + delta >= 0);
    if (delta > 0) {
        const int64_t need = int64_t(used_) + delta;
        if (need > INT32_MAX || !EnsureCapacity(int32_t(need))) return false;
    }
    uint8_t* base = reinterpret_cast<uint8_t*>(*handle_);
    const int64_t tail = int64_t(used_ - position) * elementSize_;
    if (tail > 0 && delta != 0)
        std::memmove(base + (int64_t(position) + delta) * elementSize_,
                     base + int64_t(position) * elementSize_, size_t(tail));
    used_ += delta;
    if (delta < 0) Shrink(used_);
    return true;
}

void HandleArray::Clear() {
    used_ = 0;
    Shrink(0);
}

uint8_t* HandleLock::Lock(Handle h) {
    if (count_++ == 0) MemSetHandleLock(h, 1);
    return reinterpret_cast<uint8_t*>(*h);
}

void HandleLock::Unlock(Handle h) {
    QX_ASSERT(count_ > 0);
    if (--count_ == 0) MemSetHandleLock(h, -1);
}

}  // namespace text
