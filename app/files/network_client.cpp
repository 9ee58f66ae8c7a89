// The start of the sharing client: the networking module chosen by the
// preference "Network Protocol", its timings, buffers and call-backs.
#include "app/files/network_client.h"

#include <algorithm>
#include <vector>

#include "app/files/documents.h"
#include "app/files/level_transfer.h"
#include "app/files/net_exchange.h"
#include "app/files/net_module.h"
#include "app/files/sharing.h"
#include "app/slots/host_call.h"
#include "app/slots/slots.h"
#include "app/support/memory_calls.h"
#include "engine/records.h"
#include "toolbox/settings.h"
#include "win/resources.h"

namespace {

Ptr g_packingBuffer = nullptr;
Ptr g_guestRequestBuffer = nullptr;

// Guest and host handle at most this many characters of a user name.
constexpr uint8_t kUserNameMax = 32;

// NETC 128: the guest's wait before the waiting dialog and the host's
// polling budget, in ticks, little-endian words.
void ReadNetworkTimings() {
    HINSTANCE resources = GetQXToolsResourceInstance();
    HRSRC found = FindResourceA(resources, MAKEINTRESOURCE(128), "NETC");
    if (!found || SizeofResource(resources, found) < 4) return;
    const auto* p = static_cast<const uint8_t*>(LockResource(LoadResource(resources, found)));
    if (!p) return;
    sharing::SetTimings(uint16_t(p[0] | p[1] << 8), uint16_t(p[2] | p[3] << 8));
}

}  // namespace

bool StartNetworkClient(uint8_t* nameBuffer) {
    ReadNetworkTimings();
    SlotState().hostBusyCount = 1;
    const bool loaded = LoadNetworkModule(nameBuffer);
    if (!g_packingBuffer) g_packingBuffer = NewPtr(hostcall::kTransferBufferSize);
    InstallTransferWaitStep();
    if (loaded) {
        if (!g_guestRequestBuffer) g_guestRequestBuffer = NewPtr(hostcall::kTransferBufferSize);
        hostcall::SetRequestBuffer(reinterpret_cast<uint8_t*>(g_guestRequestBuffer));
        hostcall::SetExchange(hostcall::NetworkExchange);
        SetNetworkIdleEntry(net::Bound<net::ServiceEntry>(3));
        SlotState().hostBusyCount = 0;
        nameBuffer[0] = std::min(nameBuffer[0], kUserNameMax);
        sharing::SetUserName(nameBuffer);
    }
    sharing::ClearRequestState();
    sharing::SetNetworkLoaded(loaded);
    return loaded;
}

void StopSharing() {
    if (!sharing::NetworkLoaded()) return;
    // Each host connection this copy holds as a guest is closed once, however
    // many of its files use it.
    std::vector<uint16_t> closed;
    auto disconnect = net::Bound<net::DisconnectEntry>(17);
    for (DocumentRecord* d = OpenFileListHead(); d; d = d->next) {
        const slots::FileSlot slot = SlotEntry(d->workingFile);
        if (slot.kind != slots::SlotKind::kGuest || slot.connection == 0) continue;
        if (std::find(closed.begin(), closed.end(), slot.connection) != closed.end()) continue;
        closed.push_back(slot.connection);
        if (disconnect) disconnect(slot.connection, nullptr, 0);
    }
    UnloadNetworkModule();
    sharing::SetNetworkLoaded(false);
}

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
    hostcall::SetRequestBuffer(nullptr);
    sharing::ClearRequestState();
    sharing::SetNetworkLoaded(false);
    sharing::SetTimings(0, 0);
}
