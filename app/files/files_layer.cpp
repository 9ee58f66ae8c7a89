// The files layer's answers to HostCall (the host executor of this copy) and
// to a fatal exit.
#include "app/files/files_layer.h"

#include "app/files/sharing.h"
#include "app/slots/sharing_services.h"
#include "app/slots/slots.h"
#include "app/support/fatal_exit_services.h"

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

}  // namespace

void InstallFilesLayer() {
    InstallSharingServices(&g_hostExecutor);
    InstallFatalExitServices(&g_guestsStop);
}
