// Sharing of open files: the host executor that carries out the numbered
// requests of guests (and of this copy itself, on its own files), the
// polling step that serves guest connections, notices to guests, and the
// guest side's connection to a host.
//
// Thread: the program's main thread only; guests are served inside polling
// steps, which never nest.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "app/files/host_participant.h"
#include "app/files/net_entries.h"
#include "app/slots/slots.h"

struct DocumentRecord;

namespace sharing {

// Whether the engine runs (request 0 answers 3 otherwise).
void SetEngineRunning(bool running);
// The networking-module-loaded flag: the polling step and the notices work
// only while it is set.
void SetNetworkLoaded(bool loaded);
bool NetworkLoaded();
// The waiting-dialog delay and the polling budget, in ticks.
void SetTimings(uint16_t guestWait, uint16_t pollBudget);
// This copy's user name (cut to 32 characters), sent with the hello.
void SetUserName(const uint8_t* name);
// No connection being served, no guests, no owner for new slots.
void ClearRequestState();

// The host's own link for a local file opened here; its removal at close
// (with every guest link on the file).
HostParticipantRecord* AddOwnLink(DocumentRecord* file, slots::Slot slot);
void RemoveLinksOfFile(DocumentRecord* file);

// Start-up, once before the networking module starts: no guests, no host
// messages, the shared-file list block, the host message countdown from
// resource "CNFG" 1, the Open dialog's choices.
void InitFileSharingState();
// The countdown in seconds from the resource's bytes: the first word, low
// byte first; 30 when there are fewer than 2 bytes.
int16_t CountdownFromConfig(const uint8_t* bytes, size_t size);
// The configuration resource ("CNFG" 1) read again: its first word is the
// host message countdown.
void ReadConfigResource();
int16_t HostMessageCountdown();
// Tests: the next link that request 0 makes cannot be allocated.
void FailNextLinkAllocationForTest();

// Tests: every link and connection forgotten.
void DisposeLinksForTest();

// Tests: a handler that takes every notice in place of HandleHostNotice
// (none puts HandleHostNotice back).
void SetHostNoticeHandler(net::NoticeProc handler);
// A notice from a host (connection 0: from this copy as host to its own
// windows), as many bytes as received: record notices 1 to 6 for a file
// whose window has set up its record state become its pending changes.
// Other kinds, and notices that run past their length, are passed over.
void WINAPI HandleHostNotice(uint16_t connection, const uint8_t* notice, uint16_t length);

// The call-backs handed to the networking module.
void WINAPI WaitForHost(net::WaitRecord* record);
void WINAPI AddGuestConnection(uint16_t connection);
void WINAPI ServeGuestRequest(uint8_t* buffer, uint16_t* length);
void WINAPI NoticeArrived(uint16_t connection, const uint8_t* notice, uint16_t length);
// While the module browses or disconnects: the window (if any) becomes the
// modeless dialog the message loop serves, one polling step, the cursor
// animates.
void WINAPI BrowseStep(HWND window);

// Forgets a guest: frees its slots and links and closes its connection.
void DropGuestConnection(uint16_t connection);
// Connections known, newest first (tests).
int GuestConnectionCount();

// Guest side: a connection to the host at a 36-byte address, introduced by
// request 32. 0, or -1068 (refused) / -1071 (network error).
int16_t ConnectToHost(const uint8_t* address, uint16_t* connection);
// Closes the connection when no open file uses it any more.
void ReleaseHostConnection(uint16_t connection);

}  // namespace sharing

// The record notices a host sends the other participants of a file (kinds
// 1 to 6 of a notice); the record layer takes them in
// (files/record_services.h).
enum : uint8_t {
    kNoticeRecordCreated = 1,
    kNoticeRecordChanged = 2,  // an exclusive record lock released
    kNoticeRecordDeletedFlagged = 3,
    kNoticeRecordEdited = 4,  // the same, the lock released with a flag byte
    kNoticeRecordDeleted = 5,
    kNoticeDeleteEnded = 6,  // a delete on the file has ended: no record
};

// Carries out one request (code at byte 2, the host slot at byte 0) for the
// participant whose links are given; false when refused (the length is then
// left alone and a guest's connection is ended).
bool ExecuteHostRequest(HostParticipantRecord** links, std::span<uint8_t> buffer, slots::Slot slot,
                        uint8_t code, uint16_t* length);
// One polling step: serves the guests' connections while SlotState().hostBusyCount is 0.
void PollHostConnections(int16_t idleLevel);
// PollHostConnections with idle level 0.
void PollHostsNow();
// Marks every open guest file on the slot's connection as cut off (once per
// file) and reports error 3952 with the error as number when any was new.
void MarkHostConnectionLost(int16_t error, slots::Slot slot);
// Sends the notice with the key to the other participants on the slot's
// file; nothing while no networking module runs.
void NotifyGuests(slots::Slot slot, uint8_t notice, const uint8_t* key);
