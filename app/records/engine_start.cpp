// Engine start-up and shut-down, flushing, and the sharing client's start.
#include "app/records/engine_start.h"

#include <algorithm>
#include <cstring>

#include "app/files/level_transfer.h"
#include "app/files/net_module.h"
#include "app/files/sharing.h"
#include "app/slots/find_buffers.h"
#include "app/slots/host_call.h"
#include "app/slots/scan_slots.h"
#include "app/slots/slots.h"
#include "app/support/cursors.h"
#include "app/support/errors.h"
#include "app/support/memory_calls.h"
#include "app/support/progress.h"
#include "engine/block_cache.h"
#include "engine/records.h"
#include "slots/slot_internal.h"
#include "toolbox/datetime.h"
#include "toolbox/settings.h"
#include "win/resources.h"

namespace {

// In ticks; 0 means no timed full flushes, and IdleFlushFiles then leaves the work to
// LocalIdleFlush.
uint32_t g_flushInterval = 0;
uint32_t g_lastFullFlush = 0;
// Both buffers are made on first need by StartNetworkClient and kept for later starts.
// ShutdownEngine does not free them.
Ptr g_packingBuffer = nullptr;
Ptr g_guestRequestBuffer = nullptr;

constexpr int16_t kOutOfMemory = -108;
constexpr int16_t kHandleTableSize = 320;
constexpr int16_t kFlushCursor = 6;
// Guest and host handle at most this many characters of a user name.
constexpr uint8_t kUserNameMax = 32;

// NETC 128: the guest's wait before the waiting dialog and the host's
// polling budget, in ticks, little-endian words.
void ReadNetworkTimings() {
    HINSTANCE resources = GetQXToolsResourceInstance();
    HRSRC found = FindResourceA(resources, MAKEINTRESOURCE(128), "NETC");
    // Four bytes are read below, so a shorter or absent resource leaves the current timings in
    // force.
    if (!found || SizeofResource(resources, found) < 4) return;
    const auto* p = static_cast<const uint8_t*>(LockResource(LoadResource(resources, found)));
    if (!p) return;
    // Low byte first: the bytes 2C 01 give 300 ticks.
    sharing::SetTimings(uint16_t(p[0] | p[1] << 8), uint16_t(p[2] | p[3] << 8));
}

}  // namespace

// Reports its outcome through LastEngineError, which callers must check because nothing is
// returned.
void StartEngine() {
    ClearSlotTable();
    InitScanSlots();
    g_flushInterval = 0;
    g_lastFullFlush = TickCount();
    slots::internal::ResetYield();
    InitAssistsCallbacks(ProgressCallbacks());
    // Set before the attempt and cleared only when all three initialisations below succeed. They
    // run in order and stop at the first that fails; the find buffers and the running mark depend
    // on the result.
    LastEngineError = kOutOfMemory;
    OSInitSupport(EngineErrorAlert, nullptr);
    if (InitCachePart1() && InitVEZE(kHandleTableSize) && InitCachePart2()) LastEngineError = 0;
    if (LastEngineError == 0) InitFindBuffers();
    sharing::SetEngineRunning(LastEngineError == 0);
}

void ShutdownEngine() {
    DisposeVEZE();
    DisposeCache();
    OSStopSupport();
    UnloadNetworkModule();
    sharing::SetNetworkLoaded(false);
    sharing::SetEngineRunning(false);
    // StartNetworkClient set this entry once the module was loaded, so it has to go when the
    // module does.
    SetNetworkIdleEntry(nullptr);
    // The same value StartNetworkClient holds until a module has loaded.
    HostBusyCount = 1;
}

void FlushAllFiles() {
    PushCursor(kFlushCursor);
    LocalFlushBuffers();
    PopCursor();
}

void IdleFlushFiles() {
    if (g_flushInterval == 0) return LocalIdleFlush();
    // Unsigned differences stay right across the tick count's wrap.
    const uint32_t now = TickCount();
    // For example, a last flush at FFFFFFF0 and a count now of 00000010 are 32 ticks apart, so an
    // interval of 60 is not yet over.
    if (now - g_lastFullFlush < g_flushInterval) return;
    FlushAllFiles();
    // Stores the time read before the flush, so the flush's own duration counts towards the next
    // interval.
    g_lastFullFlush = now;
}

void SetFlushInterval(uint32_t ticks) {
    g_flushInterval = ticks;
}

// The name buffer is length-prefixed, goes to the module first and may be shortened in place. When
// loading fails, the packing buffer and the wait step are still set up, but HostBusyCount stays 1.
bool StartNetworkClient(uint8_t* nameBuffer) {
    ReadNetworkTimings();
    HostBusyCount = 1;
    const bool loaded = LoadNetworkModule(nameBuffer);
    if (!g_packingBuffer) g_packingBuffer = NewPtr(hostcall::kTransferBufferSize);
    InstallTransferWaitStep();
    if (loaded) {
        if (!g_guestRequestBuffer) g_guestRequestBuffer = NewPtr(hostcall::kTransferBufferSize);
        hostcall::SetRequestBuffer(reinterpret_cast<uint8_t*>(g_guestRequestBuffer));
        hostcall::SetExchange(hostcall::NetworkExchange);
        SetNetworkIdleEntry(net::Bound<net::ServiceEntry>(3));
        HostBusyCount = 0;
        // Shortens only the length byte, in the caller's buffer: a name of 40 characters becomes
        // its first 32.
        nameBuffer[0] = std::min(nameBuffer[0], kUserNameMax);
        sharing::SetUserName(nameBuffer);
    }
    // Done whether or not the module loaded, so no request state from an earlier start is carried
    // over.
    sharing::ClearRequestState();
    sharing::SetNetworkLoaded(loaded);
    return loaded;
}

// Null until StartNetworkClient has first run.
uint8_t* PackingTransferBuffer() {
    return reinterpret_cast<uint8_t*>(g_packingBuffer);
}
uint8_t* GuestRequestTransferBuffer() {
    return reinterpret_cast<uint8_t*>(g_guestRequestBuffer);
}

void ResetNetworkClientForTest() {
    DisposePtr(g_packingBuffer);
    DisposePtr(g_guestRequestBuffer);
    g_packingBuffer = g_guestRequestBuffer = nullptr;
    // The exchange code was given the guest buffer's address, which is no longer valid once that
    // buffer is freed.
    hostcall::SetRequestBuffer(nullptr);
    sharing::ClearRequestState();
    sharing::SetNetworkLoaded(false);
    sharing::SetTimings(0, 0);
}
