// The start values of the open-file and sharing globals.
#include <algorithm>
#include <array>

#include "app/files/sharing.h"
#include "app/support/memory_calls.h"
#include "app/support/resource_access.h"
#include "app/support/settings_calls.h"
#include "files/sharing_state.h"
#include "toolbox/splash.h"

namespace sharing {

namespace {

constexpr int16_t kDefaultCountdown = 30;
constexpr uint32_t kSharedFileListSize = 2 + 50 * 36;
constexpr uint32_t kConfigType = 0x47464E43;  // "CNFG", its bytes in memory order
constexpr int16_t kConfigId = 1;
constexpr uint8_t kHostUserNameMax = 31;

// The settings' user name, else the registered one, cut to 31 characters.
void TakeHostUserName() {
    std::array<uint8_t, 256> name{};
    GetPrefsUserName(name.data());
    if (name[0] == 0) GetOrleskUserName(name.data());
    gState.hostUserName[0] = std::min(name[0], kHostUserNameMax);
    std::copy_n(&name[1], gState.hostUserName[0], &gState.hostUserName[1]);
}

}  // namespace

int16_t CountdownFromConfig(const uint8_t* bytes, size_t size) {
    if (!bytes || size < 2) return kDefaultCountdown;
    return int16_t(bytes[0] | bytes[1] << 8);
}

void ReadConfigResource() {
    Handle config = GetAppResource(kConfigType, kConfigId);
    gState.hostMessageCountdown =
        config ? CountdownFromConfig(reinterpret_cast<const uint8_t*>(*config),
                                     size_t(GetHandleSize(config)))
               : kDefaultCountdown;
    if (config) ReleaseAppResource(config);
}

int16_t HostMessageCountdown() {
    return gState.hostMessageCountdown;
}

void InitFileSharingState() {
    // The guest and link lists start empty with the state itself.
    if (gState.pendingHostMessages) DisposeHandle(gState.pendingHostMessages);
    gState.pendingHostMessages = nullptr;
    gState.noHostMessageDialog = true;
    // Start-up runs once in the program; a test's second start reuses the block.
    if (!gState.sharedFileList) gState.sharedFileList = NewPtr(kSharedFileListSize);
    gState.lastHostingErrorTick = 0;
    ReadConfigResource();
    gState.networkWait = WaitForHost;
    gState.openTypeChoice = 2;
    gState.openOptions.fill(false);
    gState.relatedFileOpening = false;
    TakeHostUserName();
}

void FailNextLinkAllocationForTest() {
    gState.failLinkAllocation = true;
}

}  // namespace sharing
