// The files layer's answers to HostCall (the host executor of this copy), to
// a fatal exit and to a progress poll.
#include "app/files/files_layer.h"

#include "app/files/file_flushes.h"
#include "app/files/net_module.h"
#include "app/files/sharing.h"
#include "app/slots/sharing_services.h"
#include "app/slots/slots.h"
#include "app/support/fatal_exit_services.h"
#include "app/support/progress_services.h"

namespace {

class HostExecutor final : public SharingServices {
  public:
    bool ExecuteLocalRequest(std::span<uint8_t> buffer, slots::Slot slot, uint8_t code,
                             uint16_t* length) override {
        return ExecuteHostRequest(nullptr, buffer, slot, code, length);
    }
    void ConnectionLost(int16_t error, slots::Slot slot) override {
        MarkHostConnectionLost(error, slot);
    }
};

HostExecutor g_hostExecutor;

class GuestsStop final : public FatalExitServices {
  public:
    void StopServingGuests() override { SlotState().hostBusyCount = 1; }
};

GuestsStop g_guestsStop;

// What a progress poll does for sharing: guests served, the networking
// module's messages handed to it, the cache flushed in idle time.
class PollingDuringProgress final : public ProgressServices {
  public:
    void PollHosts() override { PollHostConnections(0); }
    void NetworkMessage(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (const auto entry = net::Bound<net::WindowMessageEntry>(5))
            entry(message, wParam, lParam);
    }
    void IdleFlush() override { IdleFlushFiles(); }
};

PollingDuringProgress g_polling;

}  // namespace

void InstallFilesLayer() {
    InstallSharingServices(&g_hostExecutor);
    InstallFatalExitServices(&g_guestsStop);
    InstallProgressServices(&g_polling);
}
