// The sharing layer's state, shared by the executor and the polling step.
#pragma once

#include <array>
#include <cstdint>

#include "app/files/host_participant.h"

struct DocumentRecord;

namespace sharing {

// One connected guest, newest first.
struct GuestConnection {
    GuestConnection* next = nullptr;
    uint16_t id = 0;
    std::array<uint8_t, 33> userName{};  // from the hello request
    HostParticipantRecord* links = nullptr;
};

struct State {
    bool engineRunning = false;
    bool networkLoaded = false;
    uint16_t guestWait = 0;              // ticks before the waiting dialog
    uint16_t pollBudget = 0;             // ticks one polling step may serve
    std::array<uint8_t, 33> userName{};  // this copy's, for the hello
    GuestConnection* connections = nullptr;
    HostParticipantRecord* ownLinks = nullptr;
    // The request being carried out: its connection (0: this copy's own),
    // the guest's name, its link and file.
    GuestConnection* current = nullptr;
    uint16_t currentConnection = 0;
    uint8_t* currentGuestName = nullptr;
    HostParticipantRecord* currentLink = nullptr;
    DocumentRecord* currentFile = nullptr;
    bool accepted = true;  // the last request served was accepted
    int served = 0;        // requests served in the current pass
    int nesting = 0;       // polling steps running
};
extern State gState;

}  // namespace sharing
