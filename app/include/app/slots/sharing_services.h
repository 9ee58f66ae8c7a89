// What HostCall asks of the sharing layer: a request on a local slot carried
// out by this copy's host executor (its checks and its handlers), and a
// guest's connection lost in an exchange marked and reported. The files
// layer installs the answers at start-up (files/sharing.h).
//
// Thread: the program's main thread only.
#pragma once

#include <cstdint>
#include <span>

#include "app/slots/slots.h"
#include "app/support/installed_services.h"

class SharingServices {
  public:
    virtual ~SharingServices() = default;

    // The request (code at byte 2, the slot's handle at bytes 0-1) carried
    // out for this copy itself: true when it was accepted, the reply then in
    // the buffer and its length in *length; false when refused.
    virtual bool ExecuteLocalRequest(std::span<uint8_t> buffer, slots::Slot slot, uint8_t code,
                                     uint16_t* length) = 0;
    // Every open guest file on the slot's connection cut off, and the loss
    // reported once.
    virtual void ConnectionLost(int16_t error, slots::Slot slot) = 0;
};

// The installed services; Install gives back the ones it replaces.
inline SharingServices& Sharing() {
    return InstalledServices<SharingServices>::Get();
}
inline SharingServices* InstallSharingServices(SharingServices* services) {
    return InstalledServices<SharingServices>::Install(services);
}
