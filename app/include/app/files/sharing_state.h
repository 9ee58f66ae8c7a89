// The sharing layer's state, shared by the executor and the polling step;
// it lives in the files layer's state record (FilesState().sharing).
#pragma once

#include <array>
#include <cstdint>

#include "app/files/host_participant.h"
#include "app/files/net_entries.h"
#include "toolbox/types.h"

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
    bool hostMessagesWaiting = false;  // the guest side queued messages to show
    bool accepted = true;              // the last request served was accepted
    bool endRequester = false;         // the request served ends its connection
    int served = 0;                    // requests served in the current pass
    int nesting = 0;                   // polling steps running
    // Given their start values once at start-up (InitFileSharingState).
    Handle pendingHostMessages = nullptr;  // close requests and messages from hosts
    bool noHostMessageDialog = true;       // false while such a dialog is shown
    int16_t hostMessageCountdown = 30;     // seconds before those dialogs act alone
    Ptr sharedFileList = nullptr;          // 2 + 50 x 36 bytes: files offered to guests
    uint32_t lastHostingErrorTick = 0;     // the hosting error is told once per 3600 ticks
    net::WaitProc networkWait = nullptr;   // handed to the module's long calls
    int16_t openTypeChoice = 2;            // the Open dialog's import type, 0-based
    // The Open dialog's options of one call: imports with the type list,
    // a server may be chosen, names ending in "_" hidden, foreign formats
    // not imported.
    std::array<bool, 4> openOptions{};
    bool relatedFileOpening = false;         // a relationship's file is being opened
    std::array<uint8_t, 32> hostUserName{};  // request 56's answer, taken at start-up
    bool failLinkAllocation = false;         // tests: request 0's next link cannot be had
};

}  // namespace sharing
