// The handle table and CloseHandle.
#include "kernel/handles.h"

#include <mutex>
#include <unordered_map>

#include "win/handles.h"

namespace plat {

class HandleTable {
  public:
    HANDLE Add(std::shared_ptr<KernelObject> object) {
        std::lock_guard lock(mu_);
        next_ += 4;
        ++object->handleCount_;
        objects_.emplace(next_, std::move(object));
        return reinterpret_cast<HANDLE>(next_);
    }

    std::shared_ptr<KernelObject> Find(HANDLE h) {
        std::lock_guard lock(mu_);
        auto it = objects_.find(reinterpret_cast<uintptr_t>(h));
        return it == objects_.end() ? nullptr : it->second;
    }

    DWORD Release(HANDLE h, bool (*accepts)(const KernelObject&)) {
        std::shared_ptr<KernelObject> object;
        bool last = false;
        {
            std::lock_guard lock(mu_);
            auto it = objects_.find(reinterpret_cast<uintptr_t>(h));
            if (it == objects_.end() || !accepts(*it->second)) return ERROR_INVALID_HANDLE;
            object = std::move(it->second);
            objects_.erase(it);
            last = --object->handleCount_ == 0;
        }
        // Outside the lock: closing may block (a file's final flush).
        return last ? object->Close() : ERROR_SUCCESS;
    }

  private:
    std::mutex mu_;
    uintptr_t next_ = 0;
    std::unordered_map<uintptr_t, std::shared_ptr<KernelObject>> objects_;
};

namespace {
// Never destroyed: static objects of any module may still close handles while
// the process exits. (Objects left open then are not closed by the layer; the
// system closes their descriptors.)
HandleTable& Table() {
    static HandleTable* table = new HandleTable;
    return *table;
}
bool ByCloseHandle(const KernelObject& o) {
    return o.ClosedByCloseHandle();
}
}  // namespace

HANDLE NewHandle(std::shared_ptr<KernelObject> object) {
    return Table().Add(std::move(object));
}

std::shared_ptr<KernelObject> FindHandle(HANDLE h) {
    return Table().Find(h);
}

DWORD ReleaseHandle(HANDLE h, bool (*accepts)(const KernelObject&)) {
    return Table().Release(h, accepts);
}

}  // namespace plat

extern "C" BOOL WINAPI CloseHandle(HANDLE hObject) {
    DWORD err = plat::ReleaseHandle(hObject, plat::ByCloseHandle);
    if (err == ERROR_SUCCESS) return TRUE;
    SetLastError(err);
    return FALSE;
}
