// The process's handle table (internal to the platform layer).
//
// Every kernel object a HANDLE names (open files, find handles, and later
// events, semaphores, ...) derives from KernelObject. The table holds one
// reference per handle; calls that work on an object hold their own reference
// for the duration, so an object stays valid while a call runs even if another
// thread closes its handle meanwhile. Handle values are multiples of 4 from a
// counter that never repeats, so a stale handle is refused, never taken for a
// newer object.
#pragma once

#include <memory>

#include "win/errors.h"
#include "win/types.h"

namespace plat {

class KernelObject {
  public:
    virtual ~KernelObject() = default;

    // Runs once, when the object's last handle is closed; what it returns is
    // what the closing call reports (ERROR_SUCCESS or an error code).
    virtual DWORD Close() { return ERROR_SUCCESS; }

    // Whether CloseHandle may close it (find handles go through FindClose).
    virtual bool ClosedByCloseHandle() const { return true; }

  private:
    friend class HandleTable;
    unsigned handleCount_ = 0;  // guarded by the table's lock
};

// A new handle for the object (a further one when it already has handles).
HANDLE NewHandle(std::shared_ptr<KernelObject> object);

// The object behind an open handle, or nullptr.
std::shared_ptr<KernelObject> FindHandle(HANDLE h);

// The object behind an open handle when it is a T, else nullptr.
template <class T>
std::shared_ptr<T> FindHandleOf(HANDLE h) {
    return std::dynamic_pointer_cast<T>(FindHandle(h));
}

// Closes the handle when its object satisfies `accepts` (else, or when the
// handle is not open, ERROR_INVALID_HANDLE), running Close when it was the
// object's last handle. Returns ERROR_SUCCESS or the error to report.
DWORD ReleaseHandle(HANDLE h, bool (*accepts)(const KernelObject&));

}  // namespace plat
