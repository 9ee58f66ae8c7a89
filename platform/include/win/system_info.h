// The machine's processor and memory as Win32 reports them: GetSystemInfo
// (an x86 processor reported as a Pentium, 586; the page size and the
// processor count of the host) and GlobalMemoryStatus (the host's physical
// memory, or what plat::SetMemoryStatus set for a test).
#pragma once

#include "win/types.h"

#define PROCESSOR_INTEL_386 386
#define PROCESSOR_INTEL_486 486
#define PROCESSOR_INTEL_PENTIUM 586
#define PROCESSOR_MIPS_R4000 4000
#define PROCESSOR_ALPHA_21064 21064

struct SYSTEM_INFO {
    DWORD dwOemId;  // processor architecture, 0 (Intel)
    DWORD dwPageSize;
    LPVOID lpMinimumApplicationAddress;
    LPVOID lpMaximumApplicationAddress;
    DWORD_PTR dwActiveProcessorMask;
    DWORD dwNumberOfProcessors;
    DWORD dwProcessorType;  // PROCESSOR_INTEL_PENTIUM
    DWORD dwAllocationGranularity;
    WORD wProcessorLevel;
    WORD wProcessorRevision;
};
typedef SYSTEM_INFO* LPSYSTEM_INFO;

// Sizes in bytes, cut to 4 GB - 1 as a 32-bit system reports them.
struct MEMORYSTATUS {
    DWORD dwLength;
    DWORD dwMemoryLoad;  // percent of the physical memory in use
    SIZE_T dwTotalPhys;
    SIZE_T dwAvailPhys;
    SIZE_T dwTotalPageFile;
    SIZE_T dwAvailPageFile;
    SIZE_T dwTotalVirtual;
    SIZE_T dwAvailVirtual;
};
typedef MEMORYSTATUS* LPMEMORYSTATUS;

WINBASEAPI void WINAPI GetSystemInfo(LPSYSTEM_INFO lpSystemInfo);
WINBASEAPI void WINAPI GlobalMemoryStatus(LPMEMORYSTATUS lpBuffer);
