// GetSystemInfo and GlobalMemoryStatus from the host: its page size,
// processors and physical memory, or the memory a test set. An x86 host is
// a Pentium (586); any other reports processor type 0.
#include "win/system_info.h"

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <mutex>
#include <optional>

#include "kernel/resets.h"
#include "plat/control.h"

namespace {

constexpr uint64_t kLargest32 = 0xFFFFFFFFu;  // what a 32-bit system can report

struct Physical {
    uint64_t total, available;
};

std::mutex g_lock;
std::optional<Physical> g_set;  // guarded by g_lock

Physical HostPhysical() {
    const long page = sysconf(_SC_PAGESIZE);
    const long pages = sysconf(_SC_PHYS_PAGES), free = sysconf(_SC_AVPHYS_PAGES);
    if (page <= 0 || pages <= 0) return {0, 0};
    return {uint64_t(pages) * uint64_t(page), uint64_t(std::max(free, 0L)) * uint64_t(page)};
}

SIZE_T Cut(uint64_t bytes) {
    return SIZE_T(std::min(bytes, kLargest32));
}

void ResetStep() {
    plat::ResetMemoryStatus();
}
const plat::ResetRegistration g_reset(plat::ResetStage::Settings, ResetStep);

}  // namespace

namespace plat {

void SetMemoryStatus(uint64_t totalPhysical, uint64_t availablePhysical) {
    std::lock_guard<std::mutex> hold(g_lock);
    g_set = Physical{totalPhysical, std::min(availablePhysical, totalPhysical)};
}

void ResetMemoryStatus() {
    std::lock_guard<std::mutex> hold(g_lock);
    g_set.reset();
}

}  // namespace plat

void WINAPI GetSystemInfo(LPSYSTEM_INFO info) {
    if (!info) return;
    *info = SYSTEM_INFO{};
    const long page = sysconf(_SC_PAGESIZE), processors = sysconf(_SC_NPROCESSORS_ONLN);
    info->dwPageSize = DWORD(page > 0 ? page : 4096);
    info->lpMinimumApplicationAddress = reinterpret_cast<LPVOID>(uintptr_t{0x10000});
    info->lpMaximumApplicationAddress = reinterpret_cast<LPVOID>(uintptr_t{0x7FFEFFFF});
    info->dwNumberOfProcessors = DWORD(std::clamp(processors, 1L, 32L));
    info->dwActiveProcessorMask = info->dwNumberOfProcessors >= 32
                                      ? 0xFFFFFFFFu
                                      : (DWORD_PTR{1} << info->dwNumberOfProcessors) - 1;
#if defined(__i386__) || defined(__x86_64__)
    info->dwProcessorType = PROCESSOR_INTEL_PENTIUM;
    info->wProcessorLevel = 5;
#endif
    info->dwAllocationGranularity = 0x10000;
}

void WINAPI GlobalMemoryStatus(LPMEMORYSTATUS status) {
    if (!status) return;
    Physical physical;
    {
        std::lock_guard<std::mutex> hold(g_lock);
        physical = g_set ? *g_set : HostPhysical();
    }
    *status = MEMORYSTATUS{};
    status->dwLength = sizeof(MEMORYSTATUS);
    status->dwMemoryLoad =
        physical.total ? DWORD((physical.total - physical.available) * 100 / physical.total) : 0;
    status->dwTotalPhys = Cut(physical.total);
    status->dwAvailPhys = Cut(physical.available);
    status->dwTotalPageFile = Cut(physical.total);
    status->dwAvailPageFile = Cut(physical.available);
    status->dwTotalVirtual = 0x7FFE0000;
    status->dwAvailVirtual = 0x7FFE0000;
}
