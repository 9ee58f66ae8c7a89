// The start values of the open-file and sharing globals.
#include <algorithm>
#include <array>

#include "app/files/files_state.h"
#include "app/files/host_messages.h"
#include "app/files/sharing.h"
#include "app/support/memory_calls.h"
#include "app/support/resource_access.h"
#include "app/support/settings_calls.h"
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
    FilesState().sharing.hostUserName[0] = std::min(name[0], kHostUserNameMax);
    std::copy_n(&name[1], FilesState().sharing.hostUserName[0],
                &FilesState().sharing.hostUserName[1]);
}

}  // namespace

int16_t CountdownFromConfig(const uint8_t* bytes, size_t size) {
    if (!bytes || size < 2) return kDefaultCountdown;
    return int16_t(bytes[0] | bytes[1] << 8);
}

void ReadConfigResource() {
    Handle config = GetAppResource(kConfigType, kConfigId);
    FilesState().sharing.hostMessageCountdown =
        config ? CountdownFromConfig(reinterpret_cast<const uint8_t*>(*config),
                                     size_t(GetHandleSize(config)))
               : kDefaultCountdown;
    if (config) ReleaseAppResource(config);
}

int16_t HostMessageCountdown() {
    return FilesState().sharing.hostMessageCountdown;
}

void InitFileSharingState() {
    // The guest and link lists start empty with the state itself.
    DropHostMessages();
    FilesState().sharing.noHostMessageDialog = true;
    // Start-up runs once in the program; a test's second start reuses the block.
    if (!FilesState().sharing.sharedFileList)
        FilesState().sharing.sharedFileList = NewPtr(kSharedFileListSize);
    FilesState().sharing.lastHostingErrorTick = 0;
    ReadConfigResource();
    FilesState().sharing.networkWait = WaitForHost;
    FilesState().sharing.openTypeChoice = 2;
    FilesState().sharing.openOptions.fill(false);
    FilesState().sharing.relatedFileOpening = false;
    TakeHostUserName();
}

void FailNextLinkAllocationForTest() {
    FilesState().sharing.failLinkAllocation = true;
}

}  // namespace sharing
