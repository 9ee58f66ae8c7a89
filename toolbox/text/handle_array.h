// The editor's growable array of fixed-size elements in one relocatable
// handle (line table, run arrays, style tables), and the thin wrappers over
// the memory manager that every container grows through.
//
// Every growth can fail when the memory manager is out of memory or a size
// would pass its largest block: the call then returns false and the array
// keeps its contents, used count and capacity. Sizes are computed in 64 bits
// before they are refused, so no element count can wrap a size.
#pragma once

#include <cstdint>
#include <cstring>

#include "toolbox/types.h"

// Visible outside the library for its tests.
#pragma GCC visibility push(default)

namespace text {

// ---- Memory wrappers --------------------------------------------------------------
// Sets the handle's logical size; false (handle unchanged) on a size below 0
// or above the largest block, or when memory is short.
bool SetHandleBytes(Handle h, int64_t size);
// The handle's logical size (0 for a null or bad handle).
int64_t HandleBytes(Handle h);
// A new relocatable block (zeroed with clear); null on failure.
Handle NewHandleOf(int64_t size, bool clear = false);
// A new non-relocatable block; null on failure.
Ptr NewPointerOf(int64_t size, bool clear = false);

// A counted lock on a handle: locked on the first Lock, unlocked when the
// count returns to 0. Lock answers the data's address.
class HandleLock {
  public:
    uint8_t* Lock(Handle h);
    void Unlock(Handle h);
    int32_t Count() const { return count_; }

  private:
    int32_t count_ = 0;
};

// ---- HandleArray ------------------------------------------------------------------
class HandleArray {
  public:
    // Makes the handle with size 0; false when memory is short.
    bool Create(int32_t growthStep, int32_t elementSize);
    void Dispose();

    // Capacity for n elements: nothing when there is room, else n + growth
    // step elements.
    bool EnsureCapacity(int32_t n);
    // Gives back room when the capacity exceeds n + growth step.
    void Shrink(int32_t n);
    // delta > 0: delta free elements open at the position; delta < 0: the
    // -delta elements just before the position go. Elements after it move
    // along; the used count changes by delta.
    bool InsertOrRemove(int32_t position, int32_t delta);
    bool Append(int32_t n) { return InsertOrRemove(used_, n); }
    bool Reserve(int32_t n) { return EnsureCapacity(used_ + n); }
    void Clear();

    // Counted: the handle is locked on the first lock and unlocked when the
    // count returns to 0. Lock answers the elements' address.
    uint8_t* Lock() { return lock_.Lock(handle_); }
    void Unlock() { lock_.Unlock(handle_); }

    int32_t Used() const { return used_; }
    int32_t Capacity() const { return capacity_; }
    int32_t ElementSize() const { return elementSize_; }
    int32_t LockCount() const { return lock_.Count(); }
    Handle Block() const { return handle_; }

    // Element i as T (the element size is sizeof(T)); valid until the next
    // growth. The caller keeps i inside 0..capacity.
    template <class T>
    T* At(int32_t i) const {
        return reinterpret_cast<T*>(*handle_) + i;
    }

  private:
    bool Resize(int64_t capacity);

    int32_t growthStep_ = 0;
    int32_t elementSize_ = 0;
    HandleLock lock_;
    int32_t used_ = 0;
    int32_t capacity_ = 0;
    Handle handle_ = nullptr;
};

}  // namespace text

#pragma GCC visibility pop
