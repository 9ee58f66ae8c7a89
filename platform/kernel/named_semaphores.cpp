// Semaphores: counts shared through a mapped file of the machine's folder
// (named) or an anonymous mapping (unnamed), waited on with futexes.
//
// A named semaphore is a slot file SEM.<hash of the name>.<n>, laid out as:
//   bytes 0-3   "QXSM"
//   bytes 4-7   the count (int32, this machine's byte order: it is shared
//               memory, changed by atomic operations)
//   bytes 8-11  the maximum (int32)
//   bytes 12-15 the name's length
//   bytes 16..  the name (cp1252)
// Every process with a handle to it holds a shared flock on the slot; a slot
// nobody holds is free, whatever it still contains (its last holder closed it
// or died), and is made anew by the next creation. Slots are looked up and
// made under the machine's lock, so one creation of a name is the first.
#include <fcntl.h>
#include <linux/futex.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "kernel/handles.h"
#include "kernel/machine.h"
#include "plat/control.h"
#include "win/errors.h"
#include "win/synch.h"

namespace plat {
namespace {

constexpr char kMagic[4] = {'Q', 'X', 'S', 'M'};
constexpr size_t kHeader = 16;
constexpr size_t kSlotSize = 4096;  // one page: header and the longest name

class Semaphore : public KernelObject {
  public:
    Semaphore(int fd, void* map, std::string key) : fd_(fd), map_(map), key_(std::move(key)) {}
    ~Semaphore() override { Let(); }

    std::atomic<int32_t>& count() { return *static_cast<std::atomic<int32_t>*>(Field(4)); }
    int32_t maximum() { return static_cast<std::atomic<int32_t>*>(Field(8))->load(); }
    // An unnamed semaphore's counts (a named one's are in its slot).
    void Start(int32_t initial, int32_t maximum) {
        count().store(initial);
        static_cast<std::atomic<int32_t>*>(Field(8))->store(maximum);
    }
    const std::string& key() const { return key_; }
    DWORD Close() override;

  private:
    void* Field(size_t offset) { return static_cast<char*>(map_) + offset; }
    void Let() {
        if (map_) munmap(map_, kSlotSize);
        if (fd_ >= 0) close(fd_);  // lets the slot's flock go
        map_ = nullptr;
        fd_ = -1;
    }
    int fd_;
    void* map_;
    std::string key_;  // the machine and the name; "" when unnamed
};

static_assert(std::atomic<int32_t>::is_always_lock_free);

// The named semaphores this process has handles to, by machine and name, so
// that a second handle reaches the same object.
std::mutex mu;
std::map<std::string, std::weak_ptr<Semaphore>>& Named() {
    static auto* named = new std::map<std::string, std::weak_ptr<Semaphore>>;
    return *named;
}

DWORD Semaphore::Close() {
    {
        std::lock_guard lock(mu);
        if (!key_.empty()) Named().erase(key_);
    }
    Let();
    return ERROR_SUCCESS;
}

int Futex(std::atomic<int32_t>& word, int op, int32_t value, const timespec* timeout) {
    return static_cast<int>(
        syscall(SYS_futex, reinterpret_cast<int32_t*>(&word), op, value, timeout, nullptr, 0));
}

void* MapSlot(int fd) {
    void* map = mmap(nullptr, kSlotSize, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    return map == MAP_FAILED ? nullptr : map;
}

std::string SlotName(const std::string& folder, const std::string& name, int n) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "/SEM.%016llx.%d",
                  static_cast<unsigned long long>(NameHash(name)), n);
    return folder + buffer;
}

bool SlotHolds(int fd, const std::string& name) {
    char header[kHeader];
    if (pread(fd, header, kHeader, 0) != static_cast<ssize_t>(kHeader) ||
        std::memcmp(header, kMagic, 4) != 0)
        return false;
    uint32_t length;
    std::memcpy(&length, header + 12, 4);
    if (length != name.size()) return false;
    std::string stored(length, '\0');
    return pread(fd, stored.data(), length, kHeader) == static_cast<ssize_t>(length) &&
           stored == name;
}

// Writes a fresh slot for the name into an exclusively locked descriptor.
bool WriteSlot(int fd, const std::string& name, int32_t initial, int32_t maximum) {
    char slot[kSlotSize] = {};
    std::memcpy(slot, kMagic, 4);
    std::memcpy(slot + 4, &initial, 4);
    std::memcpy(slot + 8, &maximum, 4);
    const auto length = static_cast<uint32_t>(name.size());
    std::memcpy(slot + 12, &length, 4);
    std::memcpy(slot + kHeader, name.data(), length);
    return pwrite(fd, slot, kSlotSize, 0) == static_cast<ssize_t>(kSlotSize);
}

HANDLE Handed(std::shared_ptr<Semaphore> object, DWORD lastError) {
    HANDLE h = NewHandle(std::move(object));
    SetLastError(lastError);
    return h;
}

HANDLE Fail(DWORD error) {
    SetLastError(error);
    return nullptr;
}

BOOL Refuse(DWORD error) {
    SetLastError(error);
    return FALSE;
}

// A held slot of the name as an object of this process (a shared flock taken).
std::shared_ptr<Semaphore> Join(int fd, const std::string& key) {
    void* map = flock(fd, LOCK_SH) == 0 ? MapSlot(fd) : nullptr;
    if (!map) {
        close(fd);
        return nullptr;
    }
    auto object = std::make_shared<Semaphore>(fd, map, key);
    Named()[key] = object;
    return object;
}

// Finds (or with `create` makes) the machine's semaphore of that name.
// Caller holds mu and the machine's lock.
HANDLE NamedSemaphore(const std::string& name, bool create, int32_t initial, int32_t maximum) {
    const std::string folder = MachineFolder();
    if (folder.empty()) return Fail(ERROR_PATH_NOT_FOUND);
    const std::string key = folder + '\n' + name;
    if (auto it = Named().find(key); it != Named().end())
        if (auto object = it->second.lock()) return Handed(object, ERROR_ALREADY_EXISTS);

    int freeSlot = -1;
    std::string freePath;
    for (int n = 0;; ++n) {
        std::string path = SlotName(folder, name, n);
        int fd = open(path.c_str(), O_RDWR | O_CLOEXEC);
        if (fd < 0) {
            if (freeSlot < 0) freePath = path;
            break;
        }
        if (!HeldByAProcess(fd)) {
            if (freeSlot < 0) {
                freeSlot = fd;
                freePath = path;
            } else {
                close(fd);
            }
            continue;
        }
        if (SlotHolds(fd, name)) {
            if (freeSlot >= 0) close(freeSlot);
            auto object = Join(fd, key);
            return object ? Handed(object, ERROR_ALREADY_EXISTS) : Fail(ERROR_NOT_ENOUGH_MEMORY);
        }
        close(fd);
    }
    if (!create) {
        if (freeSlot >= 0) close(freeSlot);
        return Fail(ERROR_FILE_NOT_FOUND);
    }
    int fd = freeSlot >= 0 ? freeSlot : open(freePath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    // No other process looks at slots without the machine's lock: the fresh
    // contents are written unlocked, then the slot is held.
    if (fd < 0 || !WriteSlot(fd, name, initial, maximum)) {
        if (fd >= 0) close(fd);
        return Fail(ERROR_NOT_ENOUGH_MEMORY);
    }
    auto object = Join(fd, key);
    return object ? Handed(object, ERROR_SUCCESS) : Fail(ERROR_NOT_ENOUGH_MEMORY);
}

// Checks a name; ERROR_SUCCESS or the error to report.
DWORD CheckName(const std::string& name) {
    if (name.size() > MAX_PATH) return ERROR_FILENAME_EXCED_RANGE;
    if (name.find('\\') != std::string::npos) return ERROR_PATH_NOT_FOUND;
    return ERROR_SUCCESS;
}

HANDLE FindOrMake(LPCSTR lpName, bool create, int32_t initial, int32_t maximum) {
    const std::string name = lpName;
    if (DWORD e = CheckName(name); e != ERROR_SUCCESS) return Fail(e);
    MachineLock machine;
    if (!machine.held()) return Fail(ERROR_PATH_NOT_FOUND);
    std::lock_guard lock(mu);
    return NamedSemaphore(name, create, initial, maximum);
}

}  // namespace
}  // namespace plat

using plat::Semaphore;

extern "C" {

HANDLE WINAPI CreateSemaphoreA(LPSECURITY_ATTRIBUTES, LONG lInitialCount, LONG lMaximumCount,
                               LPCSTR lpName) {
    if (lMaximumCount < 1 || lInitialCount < 0 || lInitialCount > lMaximumCount)
        return plat::Fail(ERROR_INVALID_PARAMETER);
    if (lpName && *lpName) return plat::FindOrMake(lpName, true, lInitialCount, lMaximumCount);
    // Private: an anonymous shared mapping, so that the same futex calls serve.
    void* map =
        mmap(nullptr, plat::kSlotSize, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (map == MAP_FAILED) return plat::Fail(ERROR_NOT_ENOUGH_MEMORY);
    auto object = std::make_shared<Semaphore>(-1, map, std::string());
    object->Start(lInitialCount, lMaximumCount);
    return plat::Handed(object, ERROR_SUCCESS);
}

HANDLE WINAPI OpenSemaphoreA(DWORD, BOOL, LPCSTR lpName) {
    if (!lpName || !*lpName) return plat::Fail(ERROR_INVALID_PARAMETER);
    return plat::FindOrMake(lpName, false, 0, 0);
}

BOOL WINAPI ReleaseSemaphore(HANDLE hSemaphore, LONG lReleaseCount, LPLONG lpPreviousCount) {
    auto s = plat::FindHandleOf<Semaphore>(hSemaphore);
    if (!s) return plat::Refuse(ERROR_INVALID_HANDLE);
    if (lReleaseCount < 1) return plat::Refuse(ERROR_INVALID_PARAMETER);
    std::atomic<int32_t>& count = s->count();
    const int32_t maximum = s->maximum();
    int32_t now = count.load();
    do {
        if (now > maximum - lReleaseCount) return plat::Refuse(ERROR_TOO_MANY_POSTS);
    } while (!count.compare_exchange_weak(now, now + lReleaseCount));
    if (lpPreviousCount) *lpPreviousCount = now;
    plat::Futex(count, FUTEX_WAKE, INT_MAX, nullptr);
    return TRUE;
}

DWORD WINAPI WaitForSingleObject(HANDLE hHandle, DWORD dwMilliseconds) {
    auto s = plat::FindHandleOf<Semaphore>(hHandle);
    if (!s) {
        SetLastError(ERROR_INVALID_HANDLE);
        return WAIT_FAILED;
    }
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(dwMilliseconds);
    std::atomic<int32_t>& count = s->count();
    for (;;) {
        int32_t now = count.load();
        while (now > 0)
            if (count.compare_exchange_weak(now, now - 1)) return WAIT_OBJECT_0;
        if (dwMilliseconds == INFINITE) {
            plat::Futex(count, FUTEX_WAIT, 0, nullptr);
            continue;
        }
        const auto left = deadline - Clock::now();
        if (left <= Clock::duration::zero()) return WAIT_TIMEOUT;
        const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(left).count();
        timespec timeout{static_cast<time_t>(ns / 1000000000), static_cast<long>(ns % 1000000000)};
        plat::Futex(count, FUTEX_WAIT, 0, &timeout);
    }
}

}  // extern "C"
